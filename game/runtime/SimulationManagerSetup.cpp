// The scenario set-up: read the scenario, start the clock, build the cabin, create the people,
// bind the exits and create the hazard sources.
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/OxygenMask.h"
#include "game/cabin/RedirectCollider.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/effects/CrewPersonalizationManager.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/QuorvinAudioSource.h"
#include "game/runtime/ScenarioTracks.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/scenario/ScenarioDocuments.h"

using engine::GameObject;
using engine::Vector3;
using ScenarioTracks::Items;
using ScenarioTracks::QueueOf;
using namespace Schemas;

namespace {

// Leads from the user's object down its skeleton to the head; CreatePassengers shrinks the head
// found there.
constexpr const char* kHeadPath =
    "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/Bip001 Head";

// The first tag of a track serves as the person's name. The name "User" has a special meaning in
// CreatePassengers, where it selects the player's track.
std::string PersonName(const TrackType& track, const char* fallback) {
    const auto& tags = Items(track.Tag);
    return tags.empty() ? fallback : tags.front();
}

// A random spot far from the cabin, where a clone waits until it is seated.
Vector3 RandomPoint() {
    return Vector3(float(Utils::MyRandomInt(-100, 99)), float(Utils::MyRandomInt(-100, 99)),
                   float(Utils::MyRandomInt(-100, 99)));
}

// Clones are hung two levels above their template, outside the template's direct parent. Gives
// null when there is no template or the hierarchy is too shallow.
engine::Transform* Grandparent(const GameObject* go) {
    engine::Transform* p = go ? go->transform().parent() : nullptr;
    return p ? p->parent() : nullptr;
}

// Searches the model itself before its children and gives null when neither carries the component,
// so callers must test the result.
template <class T>
T* LookOf(GameObject* model) {
    if (!model) return nullptr;
    if (T* t = model->GetComponent<T>()) return t;
    return model->GetComponentInChildren<T>(true);
}

}  // namespace

void SimulationManager::Start() {
    runtimeEventQueue.clear();
    BooleanCondition::ResetDictionaries();
    // Any language setting other than "Italiano" selects English. Subtitles stay off unless their
    // setting is exactly 1.
    subtitleLanguage = engine::Settings::GetString("Language") == "Italiano" ? QuorvinEnums::QuorvinSupportedLanguages::Italiano
                                                                             : QuorvinEnums::QuorvinSupportedLanguages::English;
    useSubtitles = engine::Settings::GetInt("UseSubtitles", 0) == 1;
    // A scene that names no scenario (an aircraft scene on its own) keeps only the state.
    if (scenarioName.empty()) return;
    std::string error = SetUp();
    if (!error.empty()) engine::Debug::LogError("Scenario set-up stopped: " + error);
}

// Returns an empty string on success and otherwise the reason for stopping. A stop leaves the
// fields that come later as they were, which is why Update also tests the airplane.
std::string SimulationManager::SetUp() {
    const std::string resource = "XML/Scenarios/" + scenarioName;
    auto read = LoadDocument<EmergencyScenarioType>(resource);
    if (!read) return read.error();
    emergencyScenario = std::move(read.value());
    const EmergencyScenarioType& s = *emergencyScenario;
    if (!s.StaticData || !s.StaticData->MandatoryData || !s.DynamicData || !s.DynamicData->SettingTracks)
        return resource + ": no static data or setting tracks";
    const SettingTracksType& settings = *s.DynamicData->SettingTracks;
    const auto& phases = settings.FlightPhaseTrack ? Items(settings.FlightPhaseTrack->FlightPhaseEvent)
                                                   : Items(OptionalList<Ptr<FlightPhaseEventType>>());
    const auto& places = settings.PlaceTrack ? Items(settings.PlaceTrack->PlaceEvent)
                                             : Items(OptionalList<Ptr<PlaceEventType>>());
    // One event in each of these tracks is a precondition for what follows: the code below takes
    // the first or last element of phases and places, and Update reads the altitude and speed
    // tracks without testing them again.
    if (phases.empty() || places.empty() || !settings.AltitudeTrack || Items(settings.AltitudeTrack->AltitudeEvent).empty() ||
        !settings.SpeedTrack || Items(settings.SpeedTrack->SpeedEvent).empty())
        return resource + ": the flight phase, altitude, speed and place tracks need an event each";

    // The last flight phase marks the impact. With phases at 10:00, 10:05 and 10:07 the impact is
    // at 10:07, and the clock starts at 10:00, or at 10:07 when only the time after the impact is
    // simulated. In that case the indices still start at 0 and Update catches up by one event per
    // frame.
    bool postImpactOnly = flightPhasesToSimulate == QuorvinEnums::FlightPhasesToSimulate::Post_Impact_Only;
    initialTime = currentTime = (postImpactOnly ? phases.back() : phases.front())->TimeStamp;
    impactTime = phases.back()->TimeStamp;

    // The tracks that are sure to have an event start on their first one. The others start at -1,
    // meaning that nothing has happened on them yet.
    currentFlightPhaseEvent = currentAltitudeEvent = currentSpeedEvent = currentPlaceEvent = 0;
    currentInterestingEventsEvent = currentPermanentTargetEvent = currentCameraShakeEvent = -1;
    shakeRotation = engine::Quaternion::identity();

    StartCoroutine(PostTerrainLoaded());

    // The place the flight ends in decides whether this is a water evacuation; places passed on
    // the way do not count.
    PlaceType lastPlace = places.back()->Place;
    evacuationIsOnWater = lastPlace == PlaceType::River || lastPlace == PlaceType::Ocean;

    planeAndPlaceholders = world().Find("PlaneAndPlaceholders");
    if (!planeAndPlaceholders) return "the scene has no \"PlaneAndPlaceholders\"";
    landedPosition = planeAndPlaceholders->transform().position();
    // The airplane has to exist before the people are created, because CreatePassengers looks up
    // their seats in it.
    airplane = std::make_shared<Airplane>(s.StaticData->MandatoryData->AircraftModel);

    if (std::string e = CreatePeopleAndSources(); !e.empty()) return e;
    masksTriggered = false;
    return {};
}

// A passenger failure is the only one that stops the set-up here. Crew members, exits and hazard
// sources that cannot be made are logged and passed over.
std::string SimulationManager::CreatePeopleAndSources() {
    if (std::string e = CreatePassengers(); !e.empty()) return e;
    CreateCrew();
    BindDoorsAndSlides();
    BuildWaterSources();
    BuildSmokeSources();
    BuildFireSources();
    return {};
}

std::string SimulationManager::CreatePassengers() {
    const auto& tracks = Items(emergencyScenario->DynamicData->PassengersTracks);
    // The smaller of the declared number and the number of tracks wins: 150 passengers with 120
    // tracks give 120 people. A negative number gives an empty list.
    int count = std::min<int>(emergencyScenario->StaticData->MandatoryData->PassengerNumber, int(tracks.size()));
    passengers.assign(std::size_t(std::max(count, 0)), {});
    peopleWithEvents_.clear();
    // Counting starts afresh, so the mix of templates picked by ChoosePassengerModel depends on
    // this set-up alone.
    passengerModelObservedFrequencies.assign(passengerModelExpectedFrequencies.size(), 0);
    GameObject* firstTemplate = passengerModels.empty() ? nullptr : passengerModels.front().get();
    engine::Transform* group = Grandparent(firstTemplate);
    const std::string sceneName = gameObject().scene() ? gameObject().scene()->name() : "";
    // In these two scenes the cloned passengers get no active capsule collider and no rigid body.
    const bool noBodies = sceneName == "DM02_UnplannedDitching_A320" || sceneName == "DM06_CabinSmoke";

    for (int j = 0; j < count; ++j) {
        const PassengerBehaviorTrackType& track = *tracks[std::size_t(j)];
        const std::string name = PersonName(track, "Passenger");
        Passenger* p = nullptr;
        // The player takes over an object already in the scene instead of a clone, so this track
        // uses up no template and does not affect the mix.
        if (name == "User") {
            GameObject* user = world().Find("MaleUser");
            if (!user) return "the scenario has a \"User\" track but the scene has no \"MaleUser\"";
            auto* up = user->AddComponent<UserPassenger>();
            using Mode = QuorvinEnums::CameraAndControlMode;
            up->passiveMode = cameraAndControlMode == Mode::First_Person_Passive || cameraAndControlMode == Mode::Auto_Camera_Control;
            // In every mode but Auto_Camera_Control the user's head is scaled to nothing, which
            // hides it.
            if (cameraAndControlMode != Mode::Auto_Camera_Control)
                if (engine::Transform* head = user->transform().Find(kHeadPath)) head->SetLocalScale(Vector3::zero());
            userPassenger = up;
            p = up;
        } else {
            int index = ChoosePassengerModel(track.Quality, track.Gender, track.AgeRange);
            GameObject* model = index >= 0 && index < int(passengerModels.size()) ? passengerModels[std::size_t(index)].get()
                                                                                 : nullptr;
            // Unlike the crew, where a member can be left out, a passenger without a template ends
            // the set-up.
            if (!model) return "no passenger template for passenger track " + std::to_string(j);
            GameObject* clone = world().Instantiate(*model, RandomPoint(), engine::Quaternion::identity());
            p = clone->AddComponent<Passenger>();
            clone->SetName(name);
            clone->transform().SetParent(group, true);
            if (noBodies) {
                if (auto* capsule = clone->GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(false);
                if (auto* body = clone->GetComponent<engine::Rigidbody>()) world().Destroy(body);
            }
        }
        passengers[std::size_t(j)] = p;
        p->plane = airplane;
        SeatRef seat = track.InitialSeat ? airplane->FindSeat(track.InitialSeat->Row, track.InitialSeat->Column) : SeatRef();
        p->AssignInitialSeat(seat);
        // Comes after the seat is assigned and replaces the random waiting point that a clone was
        // created at.
        p->transform().SetLocalPosition(Vector3::zero());
        p->behaviorEventQueue = QueueOf(track.PersonBehaviorEvent);
        // Called once the plane, seat and event queue are set, so an override receives a passenger
        // who already has them. The event check follows, and therefore sees any change the
        // override makes to the queue.
        PassengerCreated(*p, track);
        KeepIfItHasEvents(*p);
    }
    // The templates are let go only after the loop, since each choice reads them.
    passengerModels.clear();
    if (GameObject* templates = world().Find("PassengerTemplates")) world().Destroy(templates);
    return {};
}

void SimulationManager::CreateCrew() {
    maleCrewModels.clear();
    femaleCrewModels.clear();
    for (auto& model : crewModels) {
        // A model without a personalization component is counted as male.
        auto* look = LookOf<CrewPersonalizationManager>(model.get());
        (look && look->female ? femaleCrewModels : maleCrewModels).push_back(model);
    }
    const auto& tracks = Items(emergencyScenario->DynamicData->CrewTracks);
    int count = std::min<int>(emergencyScenario->StaticData->MandatoryData->CabinCrewNumber, int(tracks.size()));
    crew.assign(std::size_t(std::max(count, 0)), {});
    engine::Transform* group = Grandparent(crewModels.empty() ? nullptr : crewModels.front().get());

    for (int j = 0; j < count; ++j) {
        const CrewBehaviorTrackType& track = *tracks[std::size_t(j)];
        const auto& models = track.Gender == GenderType::Male     ? maleCrewModels
                             : track.Gender == GenderType::Female ? femaleCrewModels
                                                                  : crewModels;
        // Models are dealt out by track number, not by a count per gender. With two female models,
        // female tracks 0 and 1 get different models, while female tracks 0 and 2 get the same
        // one.
        GameObject* model = models.empty() ? nullptr : models[std::size_t(j) % models.size()].get();
        if (!model) {
            engine::Debug::LogError("Scenario set-up: no crew template of the gender of crew track " + std::to_string(j) +
                                    "; that crew member is left out");
            // The slot for this track stays empty, so code that walks the crew list must test each
            // entry.
            continue;
        }
        GameObject* clone = world().Instantiate(*model, RandomPoint(), engine::Quaternion::identity());
        auto* c = clone->AddComponent<CrewMember>();
        clone->SetName(PersonName(track, "Flight Assistant"));
        clone->transform().SetParent(group, true);
        // An initial position that is not a placeholder is replaced by a default
        // PlaceholderPosition.
        auto* placeholder = dynamic_cast<const PlaceholderPositionType*>(track.InitialPosition.get());
        c->AssignInitialPosition(placeholder ? std::make_shared<PlaceholderPosition>(*placeholder)
                                             : std::make_shared<PlaceholderPosition>());
        c->plane = airplane;
        c->behaviorEventQueue = QueueOf(track.PersonBehaviorEvent);
        crew[std::size_t(j)] = c;
        CrewMemberCreated(*c);
        KeepIfItHasEvents(*c);
    }
    crewModels.clear();
    if (GameObject* templates = world().Find("CrewTemplates")) world().Destroy(templates);
}

// Only people with something to play are listed, which spares the per-frame step from walking
// everyone. The queue must be filled before this call.
void SimulationManager::KeepIfItHasEvents(Person& person) {
    if (!person.behaviorEventQueue.empty()) peopleWithEvents_.emplace_back(&person);
}

// Picks the template that brings the mix closest to the expected percentages. Each candidate is
// tried as the next passenger, and its score sums the squared gap between share and expectation,
// divided by the expectation. With 75 % and 25 % expected and nobody placed, the first template
// scores 0.33 and the second 3.0, so the first wins. Four calls in a row give the first, first,
// second and first template, which is exactly 3 to 1.
int SimulationManager::ChoosePassengerModel(QualityType quality, GenderType gender, AgeRangeType ageRange) {
    auto passes = [&](std::size_t i) {
        auto* look = i < passengerModels.size() ? LookOf<PassengerPersonalizationManager>(passengerModels[i].get()) : nullptr;
        // A template without personalization data passes as low quality, male and adult.
        bool high = look && look->highQuality, female = look && look->female, child = look && look->child;
        return (quality == QualityType::Any || high == (quality == QualityType::High)) &&
               (gender == GenderType::Any || female == (gender == GenderType::Female)) &&
               (ageRange == AgeRangeType::Any || child == (ageRange == AgeRangeType::Child));
    };
    const std::size_t n = passengerModelExpectedFrequencies.size();
    passengerModelObservedFrequencies.resize(n, 0);
    auto choose = [&](bool filtered) {
        // Starts at 1 to count the passenger now being placed, so the shares compared below add up
        // to one.
        float total = 1.0f;
        for (int o : passengerModelObservedFrequencies) total += float(o);
        float best = std::numeric_limits<float>::max();
        int result = -1;
        for (std::size_t i = 0; i < n; ++i) {
            // A template expected at 0 % is never wanted (and would divide by zero).
            if (!(passengerModelExpectedFrequencies[i] > 0.0f) || (filtered && !passes(i))) continue;
            float score = 0.0f;
            for (std::size_t j = 0; j < n; ++j) {
                float expected = passengerModelExpectedFrequencies[j] / 100.0f;
                if (!(expected > 0.0f)) continue;
                float share = (float(passengerModelObservedFrequencies[j]) + (i == j ? 1.0f : 0.0f)) / total;
                score += (share - expected) * (share - expected) / expected;
            }
            // The strict comparison lets the lower index win a tie.
            if (score < best) {
                best = score;
                result = int(i);
            }
        }
        return result;
    };
    int result = choose(true);
    if (result < 0) {
        engine::Debug::LogWarning("No passenger template matches quality " + std::string(Identifier(quality)) + ", gender " +
                                  std::string(Identifier(gender)) + " and age " + std::string(Identifier(ageRange)) +
                                  "; choosing among all templates");
        // The second try ignores the wishes of the track. It still gives -1 when no template has
        // an expected share above zero, and CreatePassengers then stops.
        result = choose(false);
    }
    if (result >= 0) ++passengerModelObservedFrequencies[std::size_t(result)];
    return result;
}

void SimulationManager::BindDoorsAndSlides() {
    const auto& tracks = *emergencyScenario->DynamicData;
    doors.clear();
    slides.clear();
    if (!tracks.AircraftTracks) return;
    for (const auto& t : Items(tracks.AircraftTracks->DoorStatusTrack)) {
        GameObject* go = t->ExitName ? world().Find(*t->ExitName) : nullptr;
        Door* door = go ? go->GetComponent<Door>() : nullptr;
        if (door) door->statusEventQueue = QueueOf(t->DoorStatusEvent);
        else engine::Debug::LogError("Scenario set-up: no door named \"" + t->ExitName.value_or("") + "\"");
        // A null entry is kept for an exit that was not found, so the list has one entry per track
        // in track order.
        doors.emplace_back(door);
    }
    for (const auto& t : Items(tracks.AircraftTracks->SlideStatusTrack)) {
        GameObject* go = t->ExitName ? world().Find(*t->ExitName) : nullptr;
        Slide* slide = go ? go->GetComponent<Slide>() : nullptr;
        if (slide) slide->statusEventQueue = QueueOf(t->SlideStatusEvent);
        else engine::Debug::LogError("Scenario set-up: no slide named \"" + t->ExitName.value_or("") + "\"");
        slides.emplace_back(slide);
    }
}

// Looks for the terrain every half second, without a time limit, because it can appear after this
// manager has started. Until it is found, Update leaves the terrain alone, and the audio sources
// and zones are not yet bound.
engine::Routine SimulationManager::PostTerrainLoaded() {
    GameObject* terrain = world().Find("TerrainAttachedObjects");
    while (!terrain) {
        co_await engine::WaitForSeconds(0.5f);
        terrain = world().Find("TerrainAttachedObjects");
    }
    terrainAttachedObjects = terrain;
    terrain->transform().SetPosition(landedPosition);
    BuildAudioSources();
    safeAreaColliders = ZonesOf("SafeAreas");
    unsafeAreaColliders = ZonesOf("UnsafeAreas");
}

std::vector<engine::Handle<RedirectCollider>> SimulationManager::ZonesOf(const char* group) const {
    std::vector<engine::Handle<RedirectCollider>> out;
    GameObject* g = world().Find(group);
    if (!g) return out;
    // A child without a RedirectCollider adds a null handle, so users of the list must test each
    // entry.
    for (engine::Transform* child : g->transform().children())
        out.emplace_back(child->gameObject().GetComponent<RedirectCollider>());
    return out;
}

// Clears the conditions once more, so nothing recorded between set-up and this moment counts. The
// clock then runs at one scenario second per second, and the user's controls and camera are
// switched on together.
void SimulationManager::StartSimulation() {
    BooleanCondition::ResetDictionaries();
    simulationClockSpeed = 1.0f;
    if (UserPassenger* up = userPassenger.get())
        if (auto* controls = up->gameObject().GetComponent<UserControls>()) controls->SetEnabled(true);
    if (engine::Camera* camera = userCamera.get()) camera->SetEnabled(true);
    simulationStarted = true;
}

void SimulationManager::TriggerMasks() {
    // The flag is set even when the aircraft has no masks. SetUp clears it again.
    masksTriggered = true;
    for (auto& mask : oxygenMaskList)
        if (mask) mask->TriggerMask();
}
