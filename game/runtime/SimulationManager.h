#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/WindowHints.h"
#include "game/runtime/QuorvinEnums.h"
#include "game/runtime/QuorvinRuntimeEvent.h"
#include "game/scenario/EmergencyScenarioType.h"

namespace engine {
class Camera;
}
namespace engine::ui {
class Image;
}
class Airplane;
class Passenger;
class Person;
class UserPassenger;
class CrewMember;
class Door;
class Slide;
class QuorvinAudioSource;
class WaterSource;
class SmokeSource;
class FireSource;
class OxygenMask;
class RedirectCollider;

// The scenario manager of a level scene: the scene-wide state every other component
// reads through simulationManagerInstance. The set-up and the time-line playback
// extend this class; here are its fields, its registration and the runtime event log.
class SimulationManager : public engine::Component, public engine::WaterGround {
public:
    // The scene's manager; reads as none once it is destroyed.
    static engine::Handle<SimulationManager> simulationManagerInstance;

    // Appends to the runtime event log, stamped with currentTime. Nothing reads the log
    // back; it grows for the life of the scene.
    void EnqueueRuntimeEvent(engine::GameObject* subject, std::string action,
                             std::optional<std::string> objectName, bool started);
    bool GroundIsWater() const override { return evacuationIsOnWater; }

    // Fields in the order the game knows them; "scene" marks values the level scene sets.
    QuorvinEnums::CameraAndControlMode cameraAndControlMode = QuorvinEnums::CameraAndControlMode::First_Person_Active;  // scene
    engine::Handle<engine::Camera> userCamera;                                   // scene
    QuorvinEnums::FlightPhasesToSimulate flightPhasesToSimulate = QuorvinEnums::FlightPhasesToSimulate::All_Available;  // scene
    std::string scenarioName;                                                    // scene
    float simulationClockSpeed = 1.0f;
    std::shared_ptr<Airplane> airplane;
    std::vector<engine::Handle<engine::GameObject>> passengerModels;             // scene
    std::vector<float> passengerModelExpectedFrequencies;                        // scene, percent
    std::vector<engine::Handle<engine::GameObject>> crewModels;                  // scene
    float noAnimDistance = 0.0f;                                                 // scene (first value), metres
    Schemas::Ptr<Schemas::EmergencyScenarioType> emergencyScenario;
    std::vector<engine::Handle<Passenger>> passengers;
    engine::Handle<UserPassenger> userPassenger;
    std::vector<engine::Handle<CrewMember>> crew;
    std::vector<engine::Handle<Door>> doors;
    std::vector<engine::Handle<Slide>> slides;
    std::deque<QuorvinRuntimeEvent> runtimeEventQueue;
    bool evacuationIsOnWater = false;
    engine::DateTime currentTime;
    int currentFlightPhaseEvent = -1;
    int currentAltitudeEvent = -1;
    int currentSpeedEvent = -1;
    int currentPlaceEvent = -1;
    int currentInterestingEventsEvent = -1;
    int currentPermanentTargetEvent = -1;
    int currentCameraShakeEvent = -1;
    engine::Quaternion shakeRotation = engine::Quaternion::identity();
    engine::Handle<engine::GameObject> terrainAttachedObjects;
    engine::Handle<engine::GameObject> planeAndPlaceholders;
    std::vector<int> passengerModelObservedFrequencies;
    engine::DateTime initialTime;
    engine::DateTime impactTime;
    std::vector<engine::Handle<QuorvinAudioSource>> audioSources;
    std::vector<engine::Handle<WaterSource>> waterSources;
    std::vector<engine::Handle<SmokeSource>> smokeSources;
    std::vector<engine::Handle<FireSource>> fireSources;
    std::vector<engine::Handle<engine::GameObject>> maleCrewModels;
    std::vector<engine::Handle<engine::GameObject>> femaleCrewModels;
    engine::Vector3 landedPosition;
    bool masksTriggered = false;
    std::vector<engine::Handle<OxygenMask>> oxygenMaskList;                      // scene
    std::vector<engine::Handle<engine::GameObject>> omDoors;                     // scene
    std::vector<engine::Handle<RedirectCollider>> unsafeAreaColliders;
    std::vector<engine::Handle<RedirectCollider>> safeAreaColliders;
    bool useSubtitles = false;
    QuorvinEnums::QuorvinSupportedLanguages subtitleLanguage = QuorvinEnums::QuorvinSupportedLanguages::English;
    bool simulationStarted = false;
    engine::Handle<engine::ui::Image> actionImg;                                     // scene

    template <class F>
    static void Reflect(F& f) {
        f("cameraAndControlMode", &SimulationManager::cameraAndControlMode)("userCamera", &SimulationManager::userCamera)(
            "flightPhasesToSimulate", &SimulationManager::flightPhasesToSimulate)(
            "scenarioName", &SimulationManager::scenarioName)("passengerModels", &SimulationManager::passengerModels)(
            "passengerModelExpectedFrequencies", &SimulationManager::passengerModelExpectedFrequencies)(
            "crewModels", &SimulationManager::crewModels)("noAnimDistance", &SimulationManager::noAnimDistance)(
            "oxygenMaskList", &SimulationManager::oxygenMaskList)("omDoors", &SimulationManager::omDoors)(
            "actionImg", &SimulationManager::actionImg);
    }

    // --- set-up (virtual in the order the subclasses override them)
    // Binds what lives with the terrain once "TerrainAttachedObjects" exists: the audio
    // tracks' sources and the safe and unsafe area zones.
    virtual engine::Routine PostTerrainLoaded();
    // The template index for a passenger: the mix of templates kept closest to the
    // expected shares among the templates that pass the filters.
    virtual int ChoosePassengerModel(Schemas::QualityType quality, Schemas::GenderType gender,
                                     Schemas::AgeRangeType ageRange);
    // The clock runs and the player may act.
    void StartSimulation();
    // Drops every oxygen mask of oxygenMaskList.
    void TriggerMasks();
    // Unknown before the first flight-phase event.
    Schemas::FlightPhaseType GetCurrentFlightPhase() const;

protected:
    // Registers this manager (or a subclass) as the scene's; nothing else.
    void Awake() override;
    // The set-up: reads the scenario, creates the people and the sources.
    void Start() override;
    // The time-line.
    void Update() override;
    // The camera shake.
    void LateUpdate() override;

    // The hazard and sound sources from their tracks; the water, smoke and fire sources
    // made before are destroyed first (the rewind rebuilds them).
    void BuildAudioSources();
    void BuildWaterSources();
    void BuildSmokeSources();
    void BuildFireSources();
    // The zones of the children of a group object, in child order; none without the group.
    std::vector<engine::Handle<RedirectCollider>> ZonesOf(const char* group) const;

    // Each gives the reason the set-up stops, or "".
    // The people, the exits' status and the hazard sources, from the scenario.
    std::string CreatePeopleAndSources();
    std::string CreatePassengers();
    // A crew track without a template of its gender leaves that crew member out.
    void CreateCrew();
    void BindDoorsAndSlides();
    // What a subclass adds to each person the set-up creates, once its queue is set.
    virtual void PassengerCreated(Passenger&, const Schemas::PassengerBehaviorTrackType&) {}
    virtual void CrewMemberCreated(CrewMember&) {}
    // The due behaviour event of each person (at most one per frame), then the doors' and
    // slides' status events.
    void PlayPeopleDoorsAndSlides(engine::DateTime now);
    void PlayWaterSources(engine::DateTime now);
    void PlaySmokeSources(engine::DateTime now);
    void PlayFireSources(engine::DateTime now);
    void PlayAudioSources(engine::DateTime now);

private:
    std::string SetUp();
    const std::vector<Schemas::Ptr<Schemas::CameraShakeEventType>>& CameraShakeEvents() const;
    // Made at set-up with the people whose track has events, in the order they are played
    // (passengers, then crew); one leaves when its queue is empty. Only the set-up fills the
    // queues, and a cabin of hundreds without events is then not read person by person.
    void KeepIfItHasEvents(Person& person);
    std::vector<engine::Handle<Person>> peopleWithEvents_;
};
