/*
 * Builds a playable mission from a generated or edited scenario and runs it up to its successful
 * end. Start calls SetUpMission, which translates the scenario, creates the people and launches
 * PostTerrainLoaded; that coroutine waits for the terrain objects, finishes the translation,
 * starts the simulation and fades in. From then on Update moves the clock, plays the tracks, calls
 * Impact at the PostImpact phase and refreshes the player's exit offers and advice. LateUpdate
 * reports success and periodically tests who stands in fire or smoke. The scenario, the airplane
 * and the clock are the state these steps share.
 */
#include "game/runtime/SimulationManagerForMG.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/RedirectCollider.h"
#include "game/cabin/Slide.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "game/effects/DamageManager.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/Fire.h"
#include "game/effects/FireSource.h"
#include "game/effects/PlaneAnimator.h"
#include "game/effects/Smoke.h"
#include "game/effects/SmokeSource.h"
#include "game/effects/WaterActivator.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/generator/BrimlowRandom.h"
#include "game/generator/BrimlowUI.h"
#include "game/generator/BrimlowUtils.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/SubtitleManager.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/ScenarioTracks.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogEvent.h"
#include "game/services/DunmereLogger.h"

CABINDRILL_COMPONENT(SimulationManagerForMG);

using engine::GameObject;
using engine::Vector3;
using ScenarioTracks::Due;
using ScenarioTracks::Items;
using namespace Schemas;
using C = BrimlowAircraftComponentType;

namespace {

// Bone path from the passenger's own transform down to the head. It has to match the skeleton's
// hierarchy name for name, or the lookup in PassengerCreated finds nothing and the head keeps its
// size.
constexpr const char* kHeadPath =
    "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/Bip001 Head";

// Lets callers loop without testing for an absent damage set: they get a shared empty list
// instead. Otherwise the reference points into the scenario and is valid only as long as the
// scenario is.
const std::vector<Ptr<BrimlowAircraftDamageType>>& DamageSet(const BrimlowScenarioType& s) {
    static const std::vector<Ptr<BrimlowAircraftDamageType>> none;
    return s.BrimlowAircraftDamageSet ? *s.BrimlowAircraftDamageSet : none;
}

// Counts only parts marked as broken; a part that is merely on fire gives false.
bool Broken(const BrimlowScenarioType& s, C part) {
    const auto& set = DamageSet(s);
    return std::any_of(set.begin(), set.end(),
                       [&](const auto& d) { return d && d->BrimlowAircraftComponent == part && d->BrimlowIsBroken; });
}

// Scene objects with the tag move with the section that breaks off.
Vector3 AttachToBreak(engine::World& world, const char* bottomLevel, const char* tag) {
    // A missing section root is logged but does not stop the set-up; the caller then gets the zero
    // vector as the section's position.
    GameObject* bottom = world.Find(bottomLevel);
    if (!bottom) {
        engine::Debug::LogError(std::string("Mission set-up: the aircraft scene has no \"") + bottomLevel + "\"");
        return Vector3::zero();
    }
    for (GameObject* go : world.FindGameObjectsWithTag(tag)) go->transform().SetParent(&bottom->transform(), true);
    return bottom->transform().position();
}

// Closes an exit and records why. The two reasons are separate flags, so a door hit by both fire
// and debris carries both, and nothing here clears them. Null is accepted, which lets callers pass
// a GetComponent result straight in.
void Unusable(Door* door, bool fire) {
    if (!door) return;
    (fire ? door->isNearFire : door->isNearDebris) = true;
    door->openable = false;
}

// A null request or one without a name matches nothing, so callers can pass the current leaf
// behavior unchecked. NameIs wants the whole name, NameHas any part of it.
bool NameIs(const Person::BehaviorRequest& r, std::string_view name) { return r && r->Name && *r->Name == name; }
bool NameHas(const Person::BehaviorRequest& r, std::string_view part) {
    return r && r->Name && r->Name->find(part) != std::string::npos;
}

}  // namespace

// Does the whole set-up itself, without calling a base Start. Any stored language other than
// "Italiano" selects English, and subtitles stay off unless the setting is exactly 1.
void SimulationManagerForMG::Start() {
    runtimeEventQueue.clear();
    subtitleLanguage = engine::Settings::GetString("Language") == "Italiano"
                           ? QuorvinEnums::QuorvinSupportedLanguages::Italiano
                           : QuorvinEnums::QuorvinSupportedLanguages::English;
    useSubtitles = engine::Settings::GetInt("UseSubtitles", 0) == 1;
    if (std::string error = SetUpMission(); !error.empty()) engine::Debug::LogError("Mission set-up stopped: " + error);
}

// Returns an empty string on success, otherwise the reason the set-up stopped, which Start logs.
// The order matters: the scenario must be translated before its phases and places are read, and
// the water flag must be known before the slides are handled.
std::string SimulationManagerForMG::SetUpMission() {
    engine::World& w = world();
    // The first live producer: the generator editor, the level editor, the random
    // generator; without one, a new random mission that lives on for a retry.
    std::vector<std::string> interesting, inFlight, evacuation;
    // Both editors count as edited missions; only the random generator clears this. It decides
    // just the level name and number written to the logger.
    bool edited = true;
    if (BrimlowUI* ui = w.FindObjectOfType<BrimlowUI>()) {
        brimlowScenario = ui->currentBrimlowScenario;
        // Only this producer supplies target lists. For the other two they stay empty and go into
        // the translation that way.
        interesting = ui->interestingEventsList;
        inFlight = ui->inFlightPermanentTargetsList;
        evacuation = ui->evacuationPermanentTargetsList;
    } else if (BrimlowEditorScenario* editor = w.FindObjectOfType<BrimlowEditorScenario>()) {
        brimlowScenario = editor->currentBrimlowScenario;
    } else {
        edited = false;
        BrimlowRandom* generator = w.FindObjectOfType<BrimlowRandom>();
        if (!generator) {
            GameObject* go = Utility::Instantiate(BrimlowRandom::kTemplate);
            generator = go ? go->GetComponent<BrimlowRandom>() : nullptr;
            if (!generator) return std::string("no mission source and no template \"") + BrimlowRandom::kTemplate + "\"";
            w.DontDestroyOnLoad(go);
        }
        // Read straight after a possible Instantiate, so a new generator must have its scenario
        // ready by the time that call returns; otherwise the next check stops the set-up.
        brimlowScenario = generator->currentBrimlowScenario;
    }
    if (!brimlowScenario || !brimlowScenario->BrimlowInitialData) return "the mission source holds no scenario";
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) {
        logger->levelName = edited ? "LevelEditor" : "MissionGenerator";
        logger->levelNum = edited ? 8 : 7;
    }
    const BrimlowScenarioType& mission = *brimlowScenario;
    // Each aircraft scene is named after its model: another model's mission finds none of
    // its seats and exits here (a new random mission is always the A320's).
    const AircraftModelType model = mission.BrimlowInitialData->BrimlowAircraftModel;
    // The test applies only when the scene's name is a known model identifier. A scene with any
    // other name is accepted for every model.
    if (const engine::Scene* scene = gameObject().scene())
        if (auto sceneModel = FromIdentifier<AircraftModelType>(scene->name()); sceneModel && *sceneModel != model)
            return "the mission's aircraft " + std::string(Identifier(model)) + " is not this scene's " + scene->name();
    airplane = std::make_shared<Airplane>(model);

    // The section positions are recorded only for parts that break, and Impact reads them only for
    // those parts. They are taken here, at set-up, to serve as the fixed cutting planes later on.
    brokenHead = Broken(mission, C::Head);
    brokenTail = Broken(mission, C::Tail);
    if (brokenHead) originalHeadBottomPosition = AttachToBreak(w, "HeadBottomLevel", "AttachToHead");
    if (brokenTail) originalTailBottomPosition = AttachToBreak(w, "TailBottomLevel", "AttachToTail");

    emergencyScenario = std::make_shared<EmergencyScenarioType>();
    // First half of the translation. It has to fill the setting tracks with at least one flight
    // phase and one place, because the lines below dereference the tracks and take front() and
    // back() unchecked.
    BrimlowUtils::PreTerrainScenarioTranslation(mission, *emergencyScenario, *airplane, interesting, inFlight, evacuation);
    const SettingTracksType& settings = *emergencyScenario->DynamicData->SettingTracks;
    const auto& phases = Items(settings.FlightPhaseTrack->FlightPhaseEvent);
    const auto& places = Items(settings.PlaceTrack->PlaceEvent);

    // With the clock at zero, Update neither advances the time nor fires a phase, so nothing is
    // due early while the terrain is still loading.
    simulationClockSpeed = 0.0f;
    // The mission starts at the time of its first flight phase, and the last phase event in the
    // list gives the impact time.
    initialTime = currentTime = phases.front()->TimeStamp;
    impactTime = phases.back()->TimeStamp;
    // -1 means that no phase has been played yet. Update looks at the index plus one, so event 0
    // still gets its turn; starting at 0 would skip it.
    currentFlightPhaseEvent = -1;
    currentAltitudeEvent = currentSpeedEvent = currentPlaceEvent = 0;
    currentInterestingEventsEvent = currentPermanentTargetEvent = currentCameraShakeEvent = -1;
    shakeRotation = engine::Quaternion::identity();

    // Only the first place event counts here: it names the scene to load and decides whether the
    // evacuation is on water.
    const PlaceType place = places.front()->Place;
    const std::string placeScene(Identifier(place));
    if (engine::SceneManager::Exists(placeScene)) w.scenes().LoadSceneAsync(placeScene, engine::LoadSceneMode::Additive);
    else engine::Debug::LogError("Mission set-up: no place scene \"" + placeScene + "\"");
    StartCoroutine(PostTerrainLoaded());

    // Only the river puts this mission on water.
    evacuationIsOnWater = place == PlaceType::River;
    // On water, the slides of floor-level exits away from the wings lose their collider. Each link
    // from exit name to slide model may be absent, in which case that exit is passed over.
    if (evacuationIsOnWater && airplane->aircraftDefinitionType->FloorLevelExits)
        for (const auto& e : *airplane->aircraftDefinitionType->FloorLevelExits) {
            if (e->IsOnWings) continue;
            GameObject* exit = e->Name ? w.Find(*e->Name) : nullptr;
            Slide* slide = exit ? exit->GetComponent<Slide>() : nullptr;
            GameObject* model = slide ? slide->slideGameObject.get() : nullptr;
            if (auto* c = model ? model->GetComponent<engine::Collider>() : nullptr) c->SetEnabled(false);
        }

    planeAndPlaceholders = w.Find("PlaneAndPlaceholders");
    if (!planeAndPlaceholders) return "the scene has no \"PlaneAndPlaceholders\"";
    landedPosition = planeAndPlaceholders->transform().position();

    // Comes after the airplane, the translated scenario and the water flag are in place. The
    // player's controls are looked up only afterwards, from the player object.
    if (std::string e = CreatePeopleAndSources(); !e.empty()) return e;

    if (UserPassenger* up = userPassenger.get()) dunmereUserControls = up->gameObject().GetComponent<UserControls>();
    // PostTerrainLoaded checks this flag before it calls StartSimulation.
    simulationStarted = false;
    fireAndSmokeCheckTimer = 0.0f;
    currentLanguage = "English";
    return {};
}

// Sorts the player from the other passengers by actual type. The player is taken out of passive
// mode and has the head bone scaled to zero, so the head does not show; the belt and the error
// type are set for both kinds.
void SimulationManagerForMG::PassengerCreated(Passenger& passenger, const PassengerBehaviorTrackType& track) {
    if (auto* up = dynamic_cast<UserPassenger*>(&passenger)) {
        up->passiveMode = false;
        if (engine::Transform* head = up->transform().Find(kHeadPath)) head->SetLocalScale(Vector3::zero());
    } else {
        // Only the crew and the player act in a mission: the others keep their seat, queue
        // and profile but are neither drawn nor simulated.
        passenger.gameObject().SetActive(false);
    }
    passenger.hasSeatBeltFastened = true;
    passenger.errorType = track.Error;
}

// Crew begin belted in, just as the passengers do.
void SimulationManagerForMG::CrewMemberCreated(CrewMember& member) { member.hasSeatBeltFastened = true; }

int SimulationManagerForMG::ChoosePassengerModel(QualityType quality, GenderType gender, AgeRangeType ageRange) {
    return SimulationManager::ChoosePassengerModel(quality, gender, ageRange);
}

engine::Routine SimulationManagerForMG::PostTerrainLoaded() {
    // SetUpMission launches this routine before it has created the people. Waiting a frame lets it
    // finish first, so the code below finds them in place.
    co_await engine::NextFrame();
    GameObject* terrain = world().Find("TerrainAttachedObjects");
    while (!terrain) {
        // The place scene loads asynchronously and can take any number of frames, so its object is
        // looked for every half second instead of being expected at once.
        co_await engine::WaitForSeconds(0.5f);
        terrain = world().Find("TerrainAttachedObjects");
    }
    if (PlaneAnimator* animator = PlaneAnimator::instance.get()) animator->Init();
    if (DamageManager* damage = DamageManager::instance.get())
        for (const auto& d : DamageSet(*brimlowScenario))
            if (d->BrimlowIsBroken) damage->SetDamage(d->BrimlowAircraftComponent);
    // Second half of the translation, working on the same emergencyScenario that SetUpMission
    // filled. It waits for the terrain objects and comes before the audio sources are built and
    // the simulation starts.
    BrimlowUtils::PostTerrainScenarioTranslation(*brimlowScenario, *emergencyScenario, *airplane);
    PlaneAnimator::StartAnimation();
    BuildAudioSources();
    safeAreaColliders = ZonesOf("SafeAreas");
    if (GameObject* unsafe = world().Find("UnsafeAreas")) {
        // The zones are gathered while they are still children of "UnsafeAreas"; the loop below
        // moves some of them elsewhere.
        unsafeAreaColliders = ZonesOf("UnsafeAreas");
        // A copy of the child list, because SetParent takes children away from this parent while
        // the loop is running.
        const std::vector<engine::Transform*> children = unsafe->transform().children();
        const std::pair<const char*, const char*> moves[] = {{"UALeftWing", "LeftWingBottomLevel"},
                                                             {"UARightWing", "RightWingBottomLevel"},
                                                             {"UAHead", "HeadBottomLevel"},
                                                             {"UATail", "TailBottomLevel"}};
        // Zones belonging to a wing, the head or the tail are hung under that section, so they
        // follow it when it moves: "UAHead" goes under "HeadBottomLevel". Other names, and zones
        // whose target is absent, stay where they are.
        for (engine::Transform* child : children)
            for (auto [name, target] : moves)
                if (child->gameObject().name() == name)
                    if (GameObject* to = world().Find(target)) child->SetParent(&to->transform(), true);
    }
    if (GameObject* wings = world().Find("WingColliders")) {
        wingColliders.clear();
        for (engine::Transform* child : wings->transform().children()) {
            // Adds one entry per child, in child order, even when the child has no
            // RedirectCollider, so an entry may be empty.
            wingColliders.emplace_back(child->gameObject().GetComponent<RedirectCollider>());
            // On water the wings are a floor to stand on.
            if (evacuationIsOnWater)
                if (auto* box = child->gameObject().GetComponent<engine::BoxCollider>()) box->isTrigger = false;
        }
    }
    // Left until the damage, zones and wing colliders are ready, so the simulation does not start
    // on a half-built scene.
    if (!simulationStarted) StartSimulation();
    StartCoroutine(FadeIn());
}

// Starts with the same detail and animation distances that Update uses away from exits. The fade
// and the action buttons come a second later, giving the scene time to settle behind the dark
// screen.
engine::Routine SimulationManagerForMG::FadeIn() {
    engine::QualitySettings::Current().lodBias = 2.0f;
    noAnimDistance = 10.0f;
    co_await engine::WaitForSeconds(1.0f);
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(2.0f);
    if (UserControls* controls = dunmereUserControls.get()) RuntimeLinks::ShowActionButtons(*controls);
    co_await engine::WaitForSeconds(1.0f);
}

void SimulationManagerForMG::Update() {
    // Until SetUpMission has created both objects there is nothing to play; a set-up that stopped
    // before that point leaves the manager idle here.
    if (!emergencyScenario || !airplane) return;
    const auto& phases = Items(emergencyScenario->DynamicData->SettingTracks->FlightPhaseTrack->FlightPhaseEvent);
    if (simulationClockSpeed > 0.0f) {
        // Mission time is frame time scaled by the clock speed: a 0.02 s frame at speed 2 adds
        // 0.04 s.
        currentTime = currentTime.AddSeconds(double(engine::Time::deltaTime()) * simulationClockSpeed);
        // At most one phase is taken per frame, so two that fall due together play on successive
        // frames. With three phases the index runs from -1 to 2 and then stops. As it only moves
        // forward here, each PostImpact event triggers Impact once.
        if (currentFlightPhaseEvent < int(phases.size()) - 1 && Due(*phases[std::size_t(currentFlightPhaseEvent + 1)], currentTime)) {
            ++currentFlightPhaseEvent;
            if (phases[std::size_t(currentFlightPhaseEvent)]->FlightPhase == FlightPhaseType::PostImpact) Impact();
        }
    }
    // These run even with the clock stopped; they are then given the same time again.
    PlayPeopleDoorsAndSlides(currentTime);
    PlaySmokeSources(currentTime);
    PlayFireSources(currentTime);
    PlayAudioSources(currentTime);

    UserPassenger* up = userPassenger.get();
    // OfferOverwingExits and GiveAdvices dereference the player unchecked, so this return must
    // stay ahead of them.
    if (!up) return;
    const Vector3 at = up->transform().position();
    const bool leaving = !up->chosenExit.empty();
    // Having chosen an exit counts as being near one, whatever the distance. Otherwise the limit
    // is 3 units, and being inside it raises both detail and animation distance.
    const bool nearExit = leaving || airplane->DistanceFromClosestExit(at) < 3.0f;
    engine::QualitySettings::Current().lodBias = nearExit ? 10.0f : 2.0f;
    noAnimDistance = nearExit ? 50.0f : 10.0f;
    // Both scraps are removed once the player has chosen an exit. This is reached every frame, so
    // the handles are tested before anything is destroyed.
    if (leaving)
        if (PlaneAnimator* animator = PlaneAnimator::instance.get())
            for (auto* scrap : {&animator->scrapL, &animator->scrapR})
                if (GameObject* go = scrap->get()) world().Destroy(go);
    OfferOverwingExits();
    GiveAdvices();
}

// Rebuilds the player's list of overwing exits every frame. Clearing it before the early return
// matters: a player who sits down, picks an exit or leaves the wing area must not keep old offers.
void SimulationManagerForMG::OfferOverwingExits() {
    UserPassenger& up = *userPassenger;
    up.behaviorsToAdd.clear();
    const float z = up.transform().position().z;
    if (up.isSeated || !up.chosenExit.empty() || !(z > 1.9f && z <= 3.7f)) return;
    // The stretch above 1.9 and up to 3.7 is split at 2.8: z = 2.5 gives the exits numbered 2, z =
    // 3.0 those numbered 1.
    const std::string n = z <= 2.8f ? "2" : "1";
    float yaw = Utils::Heading(up.transform().rotation());
    // Brings the heading into 0 to 360 so the sectors below can be compared directly: -20 becomes
    // 340 and counts as looking along the cabin.
    if (yaw < 0.0f) yaw += 360.0f;
    std::vector<std::string> names;
    // On a seat block the side comes from the position, with x = 0 counting as left, and the
    // heading is ignored. In the aisle, looking within 30 degrees of either cabin direction offers
    // both sides; otherwise the faced side is offered, so heading 90 at z = 2.5 gives only
    // "RightOverwing2".
    if (up.IsOnSeatBlock()) {
        names.push_back((up.transform().position().x > 0.0f ? "RightOverwing" : "LeftOverwing") + n);
    } else if (yaw > 330.0f || yaw < 30.0f || (yaw > 150.0f && yaw < 210.0f)) {
        names = {"LeftOverwing" + n, "RightOverwing" + n};
    } else if (yaw >= 30.0f && yaw <= 150.0f) {
        names = {"RightOverwing" + n};
    } else {
        names = {"LeftOverwing" + n};
    }
    for (const std::string& name : names) {
        GameObject* go = world().Find(name);
        Door* door = go ? go->GetComponent<Door>() : nullptr;
        auto offer = std::make_shared<PersonBehaviorType>();
        offer->Target = name;
        // An exit that is absent, has no Door or is not openable is still offered, but as one to
        // be forced open. That includes doors closed by Unusable.
        offer->Name = door && door->openable ? "ReachAndExitDoorOnWings" : "ReachAndForceOpenDoorOnWings";
        up.behaviorsToAdd.push_back(offer);
    }
}

// Runs every frame, so each advice has a flag that lets it sound once per occasion. The raft and
// life vest flags are cleared as soon as the player's behavior changes, which arms them again for
// the next attempt.
void SimulationManagerForMG::GiveAdvices() {
    UserPassenger& up = *userPassenger;
    const auto& leaf = up.currentLeafBehavior;
    if (!NameIs(leaf, "TrySeatingOnRaft")) raftAdviceTriggered = false;
    else if (!raftAdviceTriggered) {
        raftAdviceTriggered = true;
        Advise("Sounds/DunmereSounds/Shared/English/GP_SitAtEnd", "Andate in fondo! Sedetevi giù!", "走到最后！坐下来！",
               int(NonFatalErrorCause::SitOnRaftBlocking));
    }
    if (!NameHas(leaf, "TryTakingLifeVest")) uselessLifeVestAdviceTriggered = false;
    else if (!uselessLifeVestAdviceTriggered) {
        uselessLifeVestAdviceTriggered = true;
        Advise("Sounds/DunmereSounds/Shared/" + currentLanguage + "/NP_NoTakeLV",
               "Non perdere tempo con il giubbotto di salvataggio!\\nNon siamo sull'acqua!",
               "不要在救生衣上浪费时间！我们不在水上！", int(NonFatalErrorCause::LifeVestNoWater));
    }
    // Unlike the other two, this flag is not cleared here, so picking luggage up a second time
    // brings no new advice. Once the luggage is down, looping is switched off on the shared
    // source.
    if (up.hasLuggage && !luggageAdviceTriggered) {
        luggageAdviceTriggered = true;
        Advise("Sounds/DunmereSounds/LV5/" + currentLanguage + "/GP7", "Lascia il bagaglio! Ci rallenti tutti!",
               "放下你的行李！你让每个人都慢下来了！", int(NonFatalErrorCause::TakenLuggage));
    } else if (luggageAdviceTriggered && !up.hasLuggage) {
        if (GameObject* go = world().Find("2DSoundEvent"))
            if (auto* source = go->GetComponent<engine::AudioSource>()) source->SetLoop(false);
    }
}

// Gives one piece of advice as sound, subtitle and log entry. The three are independent, so a
// missing source or subtitle manager does not stop the error from being logged. All advice shares
// one audio source, so a new clip replaces the previous one. The player must exist, as the log
// entry takes its position.
void SimulationManagerForMG::Advise(const std::string& clip, const char* italian, const char* chinese, int cause) {
    if (GameObject* go = world().Find("2DSoundEvent"))
        if (auto* source = go->GetComponent<engine::AudioSource>()) {
            source->SetLoop(false);
            source->SetClip(engine::AudioClip::Load(clip));
            source->SetVolume(1.0f);
            source->Play();
        }
    if (useSubtitles)
        if (SubtitleManager* line = SubtitleManager::subtitleManagerInstance.get())
            line->StartNewSubtitle(subtitleLanguage == QuorvinEnums::QuorvinSupportedLanguages::Italiano ? italian : chinese);
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) {
        const Vector3 p = userPassenger->transform().position();
        logger->AddLogEvent(DunmereNonFatalErrorLogEventType(engine::DateTime::Now(), p.x, p.y, p.z, NonFatalErrorCause(cause)));
    }
}

// Applies the scenario's damage at the moment of impact: lights and water first, then fires, then
// broken parts. Update calls it when the PostImpact phase is reached.
void SimulationManagerForMG::Impact() {
    engine::World& w = world();
    if (EmergencyLightManager* lights = w.FindObjectOfType<EmergencyLightManager>()) lights->On();
    const BrimlowDangerType* danger = brimlowScenario->BrimlowDanger.get();
    // The water rises only if the mission is on the river and the scenario actually specifies a
    // fill time.
    if (evacuationIsOnWater && danger && danger->BrimlowWaterTimeToReachMaxLevelSpecified) {
        GameObject* go = w.Find("WaterActivator");
        if (WaterActivator* water = go ? go->GetComponent<WaterActivator>() : nullptr) {
            water->totalTime = float(danger->BrimlowWaterTimeToReachMaxLevel);
            water->StartActivator();
        } else {
            engine::Debug::LogError("Mission impact: the aircraft scene has no \"WaterActivator\"");
        }
    }
    auto doorsOnWing = [&](SideType side, bool fire) {
        for (auto& d : airplane->GetDoorsOnWing(side)) Unusable(d.get(), fire);
    };
    for (const auto& d : DamageSet(*brimlowScenario)) {
        if (!d->BrimlowIsOnFire) continue;
        // A part that has broken off uses its own effect objects, so a burning, broken part is
        // looked up with "Detached" at the end of the name. Fire and smoke are found separately,
        // and one missing does not hold back the other.
        const std::string id = std::string(Identifier(d->BrimlowAircraftComponent)) + (d->BrimlowIsBroken ? "Detached" : "");
        GameObject* fire = w.Find("BigFire" + id);
        GameObject* smoke = w.Find("BigSmoke" + id);
        if (Fire* f = fire ? fire->GetComponent<Fire>() : nullptr) f->SetActive(true);
        else engine::Debug::LogError("Mission impact: no fire \"BigFire" + id + "\"");
        if (Smoke* s = smoke ? smoke->GetComponent<Smoke>() : nullptr) s->SetActive(true);
        else engine::Debug::LogError("Mission impact: no smoke \"BigSmoke" + id + "\"");
        const C part = d->BrimlowAircraftComponent;
        // A burning engine closes the wing exits on its side just as a burning wing does. In the
        // loop below, a broken engine closes none.
        if (part == C::LeftEngine || part == C::LeftWing) doorsOnWing(SideType::Left, true);
        if (part == C::RightEngine || part == C::RightWing) doorsOnWing(SideType::Right, true);
    }
    for (const auto& d : DamageSet(*brimlowScenario)) {
        if (!d->BrimlowIsBroken) continue;
        const C part = d->BrimlowAircraftComponent;
        if (part == C::LeftWing) doorsOnWing(SideType::Left, false);
        if (part == C::RightWing) doorsOnWing(SideType::Right, false);
        if (part != C::Head && part != C::Tail) continue;
        const bool head = part == C::Head;
        // Head and tail lie at opposite ends of z. The cut reaches one unit past the recorded
        // position into the cabin: with the head section at z = 10, everything beyond 9 is lost,
        // and with the tail at -10, everything below -9.
        auto cutOff = [&](float z) {
            return head ? z > originalHeadBottomPosition.z - 1.0f : z < originalTailBottomPosition.z + 1.0f;
        };
        // Filled completely before anyone is told, since each survivor receives the whole list of
        // exits lost with this section.
        std::vector<std::string> lost;
        for (const auto& e : Items(airplane->aircraftDefinitionType->FloorLevelExits)) {
            GameObject* go = e->Name ? w.Find(*e->Name) : nullptr;
            if (!go || !cutOff(go->transform().position().z)) continue;
            Unusable(go->GetComponent<Door>(), false);
            lost.push_back(*e->Name);
        }
        // People inside the section that broke off are knocked out; the rest learn which exits are
        // gone. If both head and tail break, this runs once for each.
        auto reach = [&](Person* p) {
            if (!p) return;
            if (cutOff(p->transform().position().z)) p->ForceKoAtImpact();
            else p->ListenUnusableExits(lost);
        };
        for (auto& p : passengers) reach(p.get());
        for (auto& c : crew) reach(c.get());
    }
}

void SimulationManagerForMG::LateUpdate() {
    UserPassenger* up = userPassenger.get();
    // Success is reported once, because stopping the clock makes this condition false on the next
    // frame.
    if (simulationClockSpeed > 0.0f && up && up->scenarioCompleted) {
        simulationClockSpeed = 0.0f;
        RuntimeLinks::GameOver(GameOverCause::Success);
    }
    // Spaces out the overlap tests, which query every fire and smoke source. With a limit of 0.5
    // and frames of 0.2 s, three frames bring the timer to 0.6 and the fourth runs the check, so
    // the flags can lag behind a person's movement by about that long.
    if (fireAndSmokeCheckTimer <= maxFireAndSmokeCheckTime) {
        fireAndSmokeCheckTimer += engine::Time::deltaTime();
        return;
    }
    CheckFireAndSmoke();
    fireAndSmokeCheckTimer = 0.0f;
}

void SimulationManagerForMG::CheckFireAndSmoke() {
    auto everyone = [&](auto&& fn) {
        for (auto& p : passengers)
            if (Person* person = p.get()) fn(*person);
        for (auto& c : crew)
            if (Person* person = c.get()) fn(*person);
    };
    // Everyone is cleared before any source is tested, so the flags reflect only this check.
    // Clearing inside the source loops would let a later source wipe out what an earlier one had
    // found.
    everyone([](Person& p) { p.insideFlames = p.insideSmoke = false; });
    auto& physics = engine::Physics();
    for (auto& handle : fireSources) {
        FireSource* source = handle.get();
        if (!source) continue;
        // OverlapBox is given half the size, measured from the centre: a source 4 units wide
        // reaches 2 units each way. A person or door is noticed only if its component sits on the
        // same object as the collider.
        for (auto& c : physics.OverlapBox(source->transform().position(), source->size * 0.5f)) {
            engine::Collider* collider = c.get();
            if (!collider) continue;
            GameObject& go = collider->gameObject();
            if (Person* p = go.GetComponent<Person>()) p->insideFlames = true;
            // A door once in the fire stays unusable.
            if (Door* door = go.GetComponent<Door>()) Unusable(door, true);
        }
    }
    // Smoke marks people only; it leaves doors usable.
    for (auto& handle : smokeSources) {
        SmokeSource* source = handle.get();
        if (!source) continue;
        for (auto& c : physics.OverlapBox(source->transform().position(), source->size * 0.5f))
            if (engine::Collider* collider = c.get())
                if (Person* p = collider->gameObject().GetComponent<Person>()) p->insideSmoke = true;
    }
}
