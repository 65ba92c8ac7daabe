#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/core/Random.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/RedirectCollider.h"
#include "game/cabin/Slide.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/Fire.h"
#include "game/effects/WaterActivator.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/generator/BrimlowRandom.h"
#include "game/generator/BrimlowUI.h"
#include "game/generator/BrimlowUtils.h"
#include "game/levels/GameOverManager.h"
#include "game/services/DunmereLogEvent.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/ScenarioTracks.h"
#include "game/runtime/SimulationManagerForMG.h"
#include "game/generator/BrimlowScenarioFiles.h"
#include "game/scenario/ScenarioDocuments.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"
#include "tests/game/generator/GeneratorFixture.h"

using namespace Schemas;
using engine::GameObject;
using engine::Vector3;

namespace {

Ptr<BrimlowScenarioType> Mission(PlaceType place, std::vector<std::tuple<BrimlowAircraftComponentType, bool, bool>> damage = {}) {
    auto m = std::make_shared<BrimlowScenarioType>();
    m->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    m->BrimlowInitialData->BrimlowPlace = place;
    std::vector<Ptr<BrimlowAircraftDamageType>> set;
    for (auto [part, broken, fire] : damage) {
        auto d = std::make_shared<BrimlowAircraftDamageType>();
        d->BrimlowAircraftComponent = part;
        d->BrimlowIsBroken = broken;
        d->BrimlowIsOnFire = fire;
        set.push_back(d);
    }
    m->BrimlowAircraftDamageSet = set;
    m->BrimlowDanger = std::make_shared<BrimlowDangerType>();
    if (place == PlaceType::River) {
        m->BrimlowDanger->BrimlowWaterTimeToReachMaxLevel = 90;
        m->BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified = true;
    }
    m->BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
    m->BrimlowPassengersAndCrew->BrimlowUserSeatLengthPercentage = 40;
    m->BrimlowPassengersAndCrew->BrimlowUserSeatWidthPercentage = 10;
    m->BrimlowPassengersAndCrew->BrimlowOccupiedSeatsPercentage = 20;
    m->BrimlowPassengersAndCrew->BrimlowNoErrorPercentage = 100;
    return m;
}

// The aircraft scene of generated missions with a surviving logger and, when given, a
// surviving mission holder of type H.
class MissionWorld {
public:
    MissionWorld() {
        RuntimeLinks::Reset();
        ResetGeneratorStatics();
        GameObject* logger = world.CreateGameObject("Logger");
        logger->AddComponent<DunmereLogger>();
        world.DontDestroyOnLoad(logger);
    }
    ~MissionWorld() { RuntimeLinks::Reset(); }
    template <class H>
    H* Hold(Ptr<BrimlowScenarioType> mission) {
        GameObject* go = world.CreateGameObject(std::string("Holder") + typeid(H).name());
        world.DontDestroyOnLoad(go);
        H* h = go->AddComponent<H>();
        h->currentBrimlowScenario = std::move(mission);
        return h;
    }
    SimulationManagerForMG* Load(const char* scene = "AirbusA320") {
        EXPECT_TRUE(world.scenes().LoadScene(scene));
        world.Step(0.02);
        return world.FindObjectOfType<SimulationManagerForMG>();
    }
    // The generator editor's scene with `written` saved in `folder` and picked on its load
    // page; null when any of that fails.
    BrimlowUI* EditorWithFile(const std::filesystem::path& folder, const BrimlowScenarioType& written) {
        EXPECT_TRUE(world.scenes().LoadScene(BrimlowUI::kSceneName));
        world.Step(0.02);
        BrimlowUI* editor = BrimlowUI::instance.get();
        if (!editor) return nullptr;
        editor->scenarioFolder = folder;
        EXPECT_EQ(BrimlowScenarioFiles::Save(editor->scenarioFolder, written), "");
        editor->ShowMenu(editor->Page("LoadPanel"));
        return editor->currentBrimlowScenario ? editor : nullptr;
    }
    // Until the place scene is in and the clock runs.
    void UntilStarted(SimulationManagerForMG* m) {
        for (int i = 0; i < 100 && !m->simulationStarted; ++i) world.Step(0.02);
        ASSERT_TRUE(m->simulationStarted);
        world.Step(0.02);
    }
    // Holds the mission in an H, loads the aircraft scene and waits for its clock to run;
    // null when it never ran.
    template <class H>
    SimulationManagerForMG* Started(Ptr<BrimlowScenarioType> mission, const char* scene = "AirbusA320") {
        Hold<H>(std::move(mission));
        SimulationManagerForMG* m = Load(scene);
        if (m) UntilStarted(m);
        return m && m->simulationStarted ? m : nullptr;
    }
    engine::World world;
};

}  // namespace

TEST(MissionManagerTest, TakesTheFirstLiveProducerAndNamesTheLevel) {
    struct Case {
        const char* name;
        int holders;  // 3: editor UI, editor state and random generator; 2: the last two; ...
        const char* level;
        int number;
    } cases[] = {
        {"generator editor first", 3, "LevelEditor", 8},
        {"then the level editor", 2, "LevelEditor", 8},
        {"then the random generator", 1, "MissionGenerator", 7},
        {"else a new random mission", 0, "MissionGenerator", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld w;
        Ptr<BrimlowScenarioType> expected;
        if (c.holders >= 1) expected = w.Hold<BrimlowRandom>(Mission(PlaceType::WildField))->currentBrimlowScenario;
        if (c.holders >= 2) expected = w.Hold<BrimlowEditorScenario>(Mission(PlaceType::AirportRunway))->currentBrimlowScenario;
        if (c.holders >= 3) expected = w.Hold<BrimlowUI>(Mission(PlaceType::AirportOverrunArea))->currentBrimlowScenario;
        SimulationManagerForMG* m = w.Load();
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->brimlowScenario);
        if (expected) EXPECT_EQ(m->brimlowScenario, expected);
        else EXPECT_EQ(m->brimlowScenario, BrimlowRandom::instance->currentBrimlowScenario);
        EXPECT_EQ(DunmereLogger::loggerInstance->levelName, c.level);
        EXPECT_EQ(DunmereLogger::loggerInstance->levelNum, c.number);
        // A made generator survives the scene, for a retry.
        if (c.holders == 0) {
            ASSERT_EQ(w.world.FindObjectsOfType<BrimlowRandom>().size(), 1u);
            EXPECT_EQ(BrimlowRandom::instance->gameObject().scene(), &w.world.scenes().PersistentScene());
        }
    }
}

TEST(MissionManagerTest, ARiverMissionWithABrokenHeadAndABurningLeftEngine) {
    using C = BrimlowAircraftComponentType;
    MissionWorld w;
    w.Hold<BrimlowEditorScenario>(Mission(PlaceType::River, {{C::Head, true, false}, {C::LeftEngine, false, true}}));
    std::vector<GameOverCause> raised;
    SimulationManagerForMG* m = w.Load();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->evacuationIsOnWater);
    EXPECT_TRUE(m->brokenHead);
    EXPECT_FALSE(m->brokenTail);
    EXPECT_EQ(m->simulationClockSpeed, 0.0f);  // until the place scene is in
    EXPECT_EQ(m->currentFlightPhaseEvent, -1);
    // Only the player acts among the passengers; every non-wing slide is no floor on water.
    for (auto& p : m->passengers)
        if (p.get() != m->userPassenger.get()) EXPECT_FALSE(p->gameObject().activeSelf());
    for (const char* exit : {"1L", "1R", "2L", "2R"}) {
        Slide* slide = w.world.Find(exit)->GetComponent<Slide>();
        EXPECT_FALSE(slide->slideGameObject->GetComponent<engine::Collider>()->enabled()) << exit;
    }
    w.UntilStarted(m);
    EXPECT_EQ(m->currentFlightPhaseEvent, 0);
    EXPECT_EQ(m->simulationClockSpeed, 1.0f);
    WaterActivator* water = w.world.Find("WaterActivator")->GetComponent<WaterActivator>();
    EXPECT_TRUE(water->started);
    EXPECT_EQ(water->totalTime, 90.0f);
    EXPECT_TRUE(w.world.Find("BigFireLeftEngine")->GetComponent<Fire>()->activated);
    for (const char* door : {"LeftOverwing1", "LeftOverwing2"}) {
        Door* d = w.world.Find(door)->GetComponent<Door>();
        EXPECT_TRUE(d->isNearFire && !d->openable) << door;
    }
    // The head section from its bottom level minus 1 m is cut off: its doors, its people.
    const float cut = m->originalHeadBottomPosition.z - 1.0f;
    for (const char* door : {"1L", "1R"}) {
        Door* d = w.world.Find(door)->GetComponent<Door>();
        EXPECT_TRUE(d->isNearDebris && !d->openable) << door;
    }
    EXPECT_TRUE(w.world.Find("2L")->GetComponent<Door>()->openable);
    for (auto& c : m->crew) {
        const bool cutOff = c->transform().position().z > cut;
        EXPECT_EQ(c->koNoBrace, cutOff) << c->gameObject().name();
        if (!cutOff) EXPECT_EQ(c->unusableExits, (std::vector<std::string>{"1L", "1R"}));
    }
    for (auto& c : m->wingColliders) EXPECT_FALSE(c->gameObject().GetComponent<engine::Collider>()->isTrigger);
}

// An aircraft scene plays only its own model's missions: another's stops its set-up with one
// report, before any seat or exit of the wrong cabin is looked for.
TEST(MissionManagerTest, AnotherAircraftsMissionStopsInThisOnesScene) {
    MissionWorld w;
    w.Hold<BrimlowEditorScenario>(Mission(PlaceType::River));  // the A320's
    engine::LogCapture log;
    SimulationManagerForMG* m = w.Load("EmbraerERJ145");
    ASSERT_TRUE(m);
    EXPECT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("the mission's aircraft AirbusA320 is not this scene's EmbraerERJ145"));
    EXPECT_FALSE(m->airplane);
    EXPECT_TRUE(m->passengers.empty());
}

TEST(MissionManagerTest, OffersTheOverwingExitsByWhereThePlayerStandsAndLooks) {
    MissionWorld w;
    SimulationManagerForMG* m = w.Started<BrimlowEditorScenario>(Mission(PlaceType::AirportRunway));
    ASSERT_TRUE(m);
    UserPassenger* up = m->userPassenger.get();
    ASSERT_TRUE(up);
    struct Case {
        float z, yaw;
        std::vector<std::string> offers;
    } cases[] = {
        {2.5f, 90, {"ReachAndExitDoorOnWings/RightOverwing2"}},
        {2.5f, 0, {"ReachAndExitDoorOnWings/LeftOverwing2", "ReachAndExitDoorOnWings/RightOverwing2"}},
        {3.0f, 270, {"ReachAndExitDoorOnWings/LeftOverwing1"}},
        {1.9f, 90, {}},
    };
    up->isSeated = false;
    up->AssignSeat(nullptr);  // in the aisle
    // The player's own step would take the offers over; here they stay where the manager
    // puts them.
    up->SetEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.z) + " " + std::to_string(c.yaw));
        up->transform().SetPositionAndRotation(Vector3(0, 0, c.z), engine::Quaternion::Euler(0, c.yaw, 0));
        w.world.Step(0.02);
        std::vector<std::string> got;
        for (auto& b : up->behaviorsToAdd) got.push_back(*b->Name + "/" + *b->Target);
        EXPECT_EQ(got, c.offers);
    }
    w.world.Find("RightOverwing2")->GetComponent<Door>()->openable = false;
    up->transform().SetPositionAndRotation(Vector3(0, 0, 2.5f), engine::Quaternion::Euler(0, 90, 0));
    w.world.Step(0.02);
    ASSERT_EQ(m->userPassenger->behaviorsToAdd.size(), 1u);
    EXPECT_EQ(*m->userPassenger->behaviorsToAdd[0]->Name, "ReachAndForceOpenDoorOnWings");
}

TEST(MissionManagerTest, SuccessIsReportedOnceAndOnlyWhileTheClockRuns) {
    MissionWorld w;
    w.Hold<BrimlowEditorScenario>(Mission(PlaceType::AirportRunway));
    std::vector<GameOverCause> raised;
    auto record = [&](GameOverCause cause, engine::Handle<Door>) {
        raised.push_back(cause);
        return true;
    };
    SimulationManagerForMG* m = w.Load();
    RuntimeLinks::gameOver = record;  // in place of the scene's game-over manager
    m->userPassenger->scenarioCompleted = true;
    for (int i = 0; i < 5; ++i) w.world.Step(0.02);
    EXPECT_EQ(raised, std::vector<GameOverCause>{GameOverCause::Success});
    EXPECT_EQ(m->simulationClockSpeed, 0.0f);

    // Without its place scene the clock never runs, and nothing is reported.
    MissionWorld nowhere;
    nowhere.Hold<BrimlowEditorScenario>(Mission(PlaceType::Ocean));
    raised.clear();
    SimulationManagerForMG* stuck = nowhere.Load();
    RuntimeLinks::gameOver = record;
    stuck->userPassenger->scenarioCompleted = true;
    for (int i = 0; i < 50; ++i) nowhere.world.Step(0.02);
    EXPECT_FALSE(stuck->simulationStarted);
    EXPECT_TRUE(raised.empty());
}

// The mission's player, up from his seat.
static UserPassenger* OutOfTheSeat(SimulationManagerForMG& m) {
    UserPassenger* up = m.userPassenger.get();
    up->AssignSeat(nullptr);
    up->isSeated = false;
    return up;
}

// The end of a played mission through the scene's own game-over manager. The exit, slide
// and luggage actions are not driven here: the test sets what they leave behind (the
// chosen exit and the player outside, the luggage in hand).
TEST(MissionRunTest, OutOnTheGroundTheRunEndsInSuccess) {
    MissionWorld w;
    SimulationManagerForMG* m = w.Started<BrimlowEditorScenario>(Mission(PlaceType::AirportRunway));
    ASSERT_TRUE(m);
    UserPassenger* up = OutOfTheSeat(*m);
    up->chosenExit = "1L";
    GameObject* safe = w.world.Find("SafeArea1");
    ASSERT_TRUE(safe);
    up->transform().SetPosition(safe->transform().position());
    GameOverManager* end = GameOverManager::gameOverManagerInstance.get();
    ASSERT_TRUE(end);
    int frames = 0;
    for (; frames < 200 && !end->visualizeMessage; ++frames) w.world.Step(0.02);
    EXPECT_TRUE(up->scenarioCompleted);
    EXPECT_EQ(m->simulationClockSpeed, 0.0f);
    EXPECT_EQ(end->actualString, "疏散成功完成");
    EXPECT_TRUE(DunmereLogger::loggerInstance->isCompleted);
    EXPECT_LE(frames, 60);  // the second of fade, and the frames to notice the player outside

    // The scene's Retry button replays the same mission with a new logger to come.
    for (int i = 0; i < 55; ++i) w.world.Step(0.02);
    GameObject* retry = w.world.Find("Canvas/MessageTextPanel/RetryOrExitButtons/Retry");
    ASSERT_TRUE(retry && retry->activeInHierarchy());
    const auto played = m->brimlowScenario;
    // A handle, not the address: the heap may well put the new manager where the old one was.
    engine::Handle<SimulationManagerForMG> old(m);
    retry->GetComponent<engine::ui::Button>()->onClick.Invoke();
    for (int i = 0; i < 60; ++i) w.world.Step(0.02);
    EXPECT_FALSE(DunmereLogger::loggerInstance);
    auto* again = w.world.FindObjectOfType<SimulationManagerForMG>();
    ASSERT_TRUE(again);
    EXPECT_FALSE(old);
    EXPECT_EQ(again->brimlowScenario, played);
}

// The aircraft scene's strips are the lights the impact switches. A generated mission
// begins at its impact, once the place scene is in: the strips start fading out with the
// scene, come on with the clock, and stay dark while no impact comes (its manager held).
TEST(MissionRunTest, TheEmergencyLightsComeOnAtTheImpact) {
    for (const bool impact : {true, false}) {
        SCOPED_TRACE(impact ? "impact" : "held");
        MissionWorld w;
        w.Hold<BrimlowEditorScenario>(Mission(PlaceType::AirportRunway));
        SimulationManagerForMG* m = w.Load();
        ASSERT_TRUE(m);
        GameObject* strips = w.world.Find("A320_Lights");
        ASSERT_TRUE(strips);
        auto* lights = strips->GetComponent<EmergencyLightManager>();
        ASSERT_EQ(w.world.FindObjectOfType<EmergencyLightManager>(), lights);
        ASSERT_TRUE(lights->aMaterial && lights->bMaterial);
        EXPECT_EQ(lights->switchFader.Direction(), Utility::Fader::Directions::down);
        EXPECT_EQ(m->currentFlightPhaseEvent, -1);
        m->SetEnabled(impact);
        for (int i = 0; i < 40; ++i) w.world.Step(0.02);  // the place scene, and past the 0.5 s fade
        EXPECT_EQ(m->currentFlightPhaseEvent, impact ? 0 : -1);
        const float level = impact ? 1.0f : 0.0f;
        EXPECT_EQ(lights->EmergencyLightingLevel(), level);
        for (auto* material : {lights->aMaterial.get(), lights->bMaterial.get()}) EXPECT_EQ(material->GetColor("_Color").a, level);
    }
}

TEST(MissionRunTest, KeepingTheLuggageEndsTheRunWithItsSequence) {
    MissionWorld w;
    SimulationManagerForMG* m = w.Started<BrimlowEditorScenario>(Mission(PlaceType::AirportRunway));
    ASSERT_TRUE(m);
    UserPassenger* up = m->userPassenger.get();
    up->hasLuggage = up->hadLuggage = true;
    GameOverManager* end = GameOverManager::gameOverManagerInstance.get();
    ASSERT_TRUE(end);
    int frames = 0;
    for (; frames < 600 && !end->visualizeMessage; ++frames) w.world.Step(0.02);
    // Held for more than 7 s, then the one-second fade.
    EXPECT_NEAR(frames * 0.02, 8.0, 0.1);
    EXPECT_TRUE(up->gameOver);
    EXPECT_EQ(end->actualString, "把行李放在飞机上");
    EXPECT_FALSE(DunmereLogger::loggerInstance->isCompleted);
    EXPECT_TRUE(m->luggageAdviceTriggered);
    int advices = 0;
    for (auto& e : DunmereLogger::loggerInstance->eventList)
        if (auto* n = dynamic_cast<DunmereNonFatalErrorLogEventType*>(e.get()))
            advices += n->errorCause == NonFatalErrorCause::TakenLuggage;
    EXPECT_EQ(advices, 1);
}

TEST(MissionManagerTest, ContactChecksFindTheActingPeopleAndMarkDoorsInTheFireForGood) {
    MissionWorld w;
    auto mission = Mission(PlaceType::AirportRunway);
    auto whole = std::make_shared<BrimlowDangerDynamicsType>();
    whole->BrimlowRange1Pre = whole->BrimlowRange1Post = 0;
    whole->BrimlowRange2Pre = whole->BrimlowRange2Post = 100;
    whole->BrimlowTimeFromPreToPost = 60;
    mission->BrimlowDanger->BrimlowFireSource = std::vector<Ptr<BrimlowDangerDynamicsType>>{whole};
    w.Hold<BrimlowEditorScenario>(mission);
    SimulationManagerForMG* m = w.Load();
    w.UntilStarted(m);
    for (int i = 0; i < 30; ++i) w.world.Step(0.02);  // past the first check
    ASSERT_FALSE(m->crew.empty());
    for (auto& c : m->crew) EXPECT_TRUE(c->insideFlames) << c->gameObject().name();
    int inactive = 0;
    for (auto& p : m->passengers)
        if (p.get() != m->userPassenger.get()) {
            ++inactive;
            EXPECT_FALSE(p->insideFlames) << p->gameObject().name();
        }
    EXPECT_GT(inactive, 0);
    Door* door = w.world.Find("2R")->GetComponent<Door>();
    EXPECT_TRUE(door->isNearFire);
    EXPECT_FALSE(door->openable);
}

// A scenario written by the generator editor, read back from its file and played: the
// editor's object survives into the aircraft scene, whose mission takes its scenario with
// the cabin filled as the file says, and the run starts.
TEST(MissionRunTest, AGeneratorEditorFilePlaysItsScenario) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("cabindrill-editor-run-" + std::to_string(::getpid()));
    MissionWorld w;
    auto written = Mission(PlaceType::AirportRunway);
    written->BrimlowInitialData->BrimlowScenarioName = "Drill";
    written->BrimlowPassengersAndCrew->BrimlowOccupiedSeatsPercentage = 30;
    BrimlowUI* editor = w.EditorWithFile(root / "BRIMLOWScenarios", *written);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(DocumentsEqual(*editor->currentBrimlowScenario, *written));
    const auto chosen = editor->currentBrimlowScenario;

    editor->StartSimulation();
    w.world.Step(0.02);
    auto* m = w.world.FindObjectOfType<SimulationManagerForMG>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->brimlowScenario, chosen);
    EXPECT_EQ(DunmereLogger::loggerInstance->levelNum, 8);
    w.UntilStarted(m);
    EXPECT_GT(m->passengers.size(), 1u);
    EXPECT_EQ(m->simulationClockSpeed, 1.0f);
    EXPECT_EQ(w.world.FindObjectsOfType<BrimlowUI>().size(), 1u);
    std::error_code ec;
    fs::remove_all(root, ec);
}

// The missions of the generator's property run (seed 2026, the statics as at start-up):
// mission `index` drawn after the earlier ones and their translations, which take draws
// of their own.
namespace {

Ptr<BrimlowScenarioType> GeneratedMission(int index) {
    engine::World world;
    EXPECT_TRUE(world.scenes().LoadScene("AirbusA320"));
    Airplane plane(AircraftModelType::AirbusA320);
    ResetGeneratorStatics();
    engine::Random::InitState(2026);
    for (int i = 0;; ++i) {
        auto mission = BrimlowRandom::Draw();
        if (i == index) return mission;
        EmergencyScenarioType played;
        BrimlowUtils::PreTerrainScenarioTranslation(*mission, played, plane, {}, {}, {});
    }
}

bool KnockedOut(const Person& p) {
    const std::string& leaf = p.CurrentLeafName();
    return p.koNoBrace || p.koInFlames || p.koInSmoke || leaf.find("KO") != std::string::npos ||
           leaf.find("Injured") != std::string::npos;
}

// A crew member's last station: directing the flow at its exit's crew place with the door
// open, or standing at an exit that cannot be opened, waiting. Its behaviour never ends by itself.
bool AtStation(engine::World& world, const CrewMember& c) {
    GameObject* exit = world.Find(c.MainBehaviorTarget());
    if (!exit) return false;
    const std::string& leaf = c.CurrentLeafName();
    const Door* door = exit->GetComponent<Door>();
    if (leaf == "ManageFlowOnExit") {
        engine::Transform* place = exit->transform().Find("CrewPlace");
        return door && door->open && place && (place->position() - c.transform().position()).magnitude() < 0.3f;
    }
    return leaf == "Wait" && door && !door->openable &&
           (exit->transform().position() - c.transform().position()).magnitude() < 2.5f;
}

// Steps until every crew member is at its station or knocked out (90 s at most), checks
// that the inactive passengers never left their seats, and gives the frames taken.
int SettleTheCrew(MissionWorld& w, SimulationManagerForMG* m, int* knockedOut) {
    std::vector<std::pair<engine::Handle<Passenger>, Vector3>> seated;
    for (auto& p : m->passengers)
        if (p.get() != m->userPassenger.get()) seated.emplace_back(p, p->transform().position());
    auto settled = [&] {
        for (auto& c : m->crew)
            if (c && !KnockedOut(*c) && !AtStation(w.world, *c)) return false;
        return true;
    };
    int frames = 0;
    for (; frames < 90 * 50 && !settled(); ++frames) w.world.Step(0.02);
    *knockedOut = 0;
    for (auto& c : m->crew) {
        EXPECT_TRUE(c);
        if (!c) continue;
        SCOPED_TRACE(c->gameObject().name());
        *knockedOut += KnockedOut(*c);
        EXPECT_TRUE(KnockedOut(*c) || AtStation(w.world, *c))
            << "still " << c->CurrentLeafName() << " towards " << c->MainBehaviorTarget() << " at "
            << c->transform().position().z;
    }
    for (auto& [p, at] : seated) {
        EXPECT_TRUE(p);
        if (!p) continue;
        EXPECT_FALSE(p->gameObject().activeSelf()) << p->gameObject().name();
        EXPECT_EQ(p->transform().position(), at) << p->gameObject().name();
    }
    return frames;
}

}  // namespace

class GeneratedMissionEvacuation : public ::testing::TestWithParam<int> {};

// The player sits still. Among the mission's people only the crew act (the other
// passengers stay inactive in their seats): each must reach its station at its exit or be
// knocked out.
TEST_P(GeneratedMissionEvacuation, EveryActingPersonEndsAtItsExitOrKnockedOut) {
    const int index = GetParam();
    auto mission = GeneratedMission(index);
    MissionWorld w;
    SimulationManagerForMG* m = w.Started<BrimlowRandom>(mission);
    ASSERT_TRUE(m);
    int knockedOut = 0;
    const int frames = SettleTheCrew(w, m, &knockedOut);
    std::printf("mission %2d  %-18s  crew %d (%d knocked out)  passengers %zu  settled after %6.2f s (frame %d)\n", index,
                std::string(Identifier(mission->BrimlowInitialData->BrimlowPlace)).c_str(), int(m->crew.size()),
                knockedOut, m->passengers.size(), frames * 0.02, frames);
}

INSTANTIATE_TEST_SUITE_P(Seed2026, GeneratedMissionEvacuation, ::testing::Range(0, 20));

// Scenarios as the generator editor composes them, two of each place: written to a file,
// read back equal through the editor's load page, and played from there.
class EditorScenarioPlay : public ::testing::TestWithParam<int> {};

TEST_P(EditorScenarioPlay, AWrittenScenarioReadsBackEqualAndItsCrewEvacuate) {
    namespace fs = std::filesystem;
    const int place = GetParam() / 2, occurrence = GetParam() % 2;
    std::mt19937 rng(23);
    Ptr<BrimlowScenarioType> written;
    for (int n = 0, seen = 0; !written; ++n) {
        auto s = EditorScenario(rng, n);
        if (int(s->BrimlowInitialData->BrimlowPlace) == int(BrimlowRandom::kPlaces[std::size_t(place)].place) &&
            seen++ == occurrence)
            written = s;
    }
    const fs::path root = fs::temp_directory_path() /
                          ("cabindrill-editor-play-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    MissionWorld w;
    BrimlowUI* editor = w.EditorWithFile(root / "BRIMLOWScenarios", *written);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(DocumentsEqual(*editor->currentBrimlowScenario, *written)) << WriteDocument(*written);
    editor->StartSimulation();
    w.world.Step(0.02);
    auto* m = w.world.FindObjectOfType<SimulationManagerForMG>();
    ASSERT_TRUE(m);
    w.UntilStarted(m);
    EXPECT_EQ(m->evacuationIsOnWater, written->BrimlowInitialData->BrimlowPlace == PlaceType::River);
    int knockedOut = 0;
    const int frames = SettleTheCrew(w, m, &knockedOut);
    std::printf("editor scenario %d  %-18s  crew %d (%d knocked out)  settled after %6.2f s\n", GetParam(),
                std::string(Identifier(written->BrimlowInitialData->BrimlowPlace)).c_str(), int(m->crew.size()),
                knockedOut, frames * 0.02);
    std::error_code ec;
    fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(TwoOfEachPlace, EditorScenarioPlay, ::testing::Range(0, 8));

namespace {

// A mission played by a player who does what is expected of him at each step, pressing the
// action bar's buttons, until the end-of-run screen shows (120 s at most). Once he has stood
// idle for a frame (his offers are made then) he presses the button of the expected action
// when it is offered, else makes the expected move itself (what the stick would do). A button
// that `eager` picks is pressed first whenever it is offered: the careless one takes his bag.
struct BarPlay {
    std::vector<std::string> steps, pressed;  // the leaves run, in turn; the buttons pressed
    int frames = 0, tookTheBag = -1;
};

using Eager = std::function<bool(const UserPassenger&, const std::string& offer)>;

BarPlay PlayByTheBar(MissionWorld& w, SimulationManagerForMG& m, const Eager& eager = nullptr) {
    BarPlay run;
    UserPassenger* up = m.userPassenger.get();
    GameOverManager* end = GameOverManager::gameOverManagerInstance.get();
    auto* controls = dynamic_cast<DunmereUserControlsNew*>(m.dunmereUserControls.get());
    EXPECT_TRUE(up && end && controls) << "the player has the action bar";
    if (!up || !end || !controls) return run;
    int idle = 0;
    auto press = [&](const Ptr<PersonBehaviorType>& offer) {
        run.pressed.push_back(*offer->Name);
        controls->ExecuteBehavior(std::make_shared<PersonBehaviorType>(*offer));
    };
    for (; run.frames < 120 * 50 && !end->visualizeMessage; ++run.frames) {
        QuorvinBehavior* running = up->mainBehavior.get();
        idle = !running || running->behaviorName == "Idle" ? idle + 1 : 0;
        if (!up->gameOver && !up->userBehaviorStack.empty() && idle >= 2) {
            const UserBehavior& top = *up->userBehaviorStack.back();
            Ptr<PersonBehaviorType> offer, first;
            for (const auto& b : up->avaiableBehaviors) {
                if (b->Name == top.name && (top.target.empty() || !b->Target || *b->Target == top.target)) offer = b;
                if (!first && eager && eager(*up, *b->Name)) first = b;
            }
            if (first) press(first);
            else if (offer) press(offer);
            else up->DoNextRightBehavior();
            idle = 0;
        }
        w.world.Step(0.02);
        if (up->hasLuggage && run.tookTheBag < 0) run.tookTheBag = run.frames;
        const std::string& leaf = up->CurrentLeafName();
        if (leaf != "Idle" && (run.steps.empty() || leaf != run.steps.back())) run.steps.push_back(leaf);
    }
    return run;
}

// The behaviours the action bar's record holds, in turn.
std::vector<std::string> Logged() {
    std::vector<std::string> logged;
    for (auto& e : DunmereLogger::loggerInstance->eventList)
        if (auto* a = dynamic_cast<DunmereActionLogEvent*>(e.get())) logged.push_back(a->behaviorName);
    return logged;
}

}  // namespace

// A generated mission played through the action bar: out of the seat, along the aisle,
// through his exit; the end-of-run screen shows success. One who takes his bag from the bin
// on the way is stopped by the luggage rule 7 s later and its sequence, the one-second fade,
// plays.
TEST(GeneratedMissionPlayTest, TheRightStepsEndInSuccessAndKeptLuggageInItsSequence) {
    const auto mission = GeneratedMission(0);
    for (bool luggage : {false, true}) {
        SCOPED_TRACE(luggage ? "with luggage" : "empty-handed");
        engine::LogCapture log;
        MissionWorld w;
        SimulationManagerForMG* m = w.Started<BrimlowRandom>(mission);
        ASSERT_TRUE(m);
        UserPassenger* up = m->userPassenger.get();
        GameOverManager* end = GameOverManager::gameOverManagerInstance.get();
        ASSERT_TRUE(up && end);
        const auto& playerTrack = *(*m->emergencyScenario->DynamicData->PassengersTracks)[0];
        const std::string exit = *(*playerTrack.PersonBehaviorEvent)[0]->Behavior->Target;
        const BarPlay run = PlayByTheBar(w, *m, [&](const UserPassenger&, const std::string& offer) {
            return luggage && offer == "TakeLuggage";
        });
        const std::vector<std::string>& steps = run.steps;
        ASSERT_TRUE(end->visualizeMessage) << ::testing::PrintToString(steps);
        EXPECT_EQ(Logged(), run.pressed) << "every press goes through the action bar's record";
        std::vector<std::string> expected{"UnfastenSeatBelt", "StandUp", "StepOnAisle"};
        if (luggage) expected.push_back("TakeLuggage");
        EXPECT_EQ(run.pressed, expected);
        expected.push_back("MoveOnAisle");
        ASSERT_GE(steps.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + std::ptrdiff_t(expected.size())), expected);
        if (!luggage) {
            EXPECT_EQ(steps.back(), "MoveToSafePlaceOnLand") << ::testing::PrintToString(steps);
            EXPECT_NE(std::find(steps.begin(), steps.end(), "JumpAndSlide"), steps.end());
            EXPECT_EQ(up->chosenExit, exit);
            EXPECT_TRUE(w.world.Find(exit)->GetComponent<Door>()->open);
            EXPECT_TRUE(up->scenarioCompleted);
            EXPECT_FALSE(up->gameOver);
            EXPECT_EQ(end->actualString, "疏散成功完成");
            EXPECT_FALSE(log.Contains("no icon")) << "every cause, success included, has its picture";
            EXPECT_TRUE(DunmereLogger::loggerInstance->isCompleted);
            for (int i = 0; i < 55; ++i) w.world.Step(0.02);
            for (const char* button : {"Retry", "NewEdit", "Exit"}) {
                GameObject* b = w.world.Find(std::string("Canvas/MessageTextPanel/RetryOrExitButtons/") + button);
                EXPECT_TRUE(b && b->activeInHierarchy()) << button;
            }
        } else {
            ASSERT_GE(run.tookTheBag, 0);
            EXPECT_NEAR((run.frames - run.tookTheBag) * 0.02, 8.0, 0.1);  // held for 7 s, then the fade
            EXPECT_TRUE(up->gameOver);
            EXPECT_FALSE(up->scenarioCompleted);
            EXPECT_EQ(end->actualString, "把行李放在飞机上");
            EXPECT_FALSE(DunmereLogger::loggerInstance->isCompleted);
        }
    }
}

// A mission file on the river in the ERJ145, played from the generator editor's load page
// (which loads the scene its aircraft names) through the action bar, from a seat by the front
// doors: the player leaves by his door onto its slide-raft, sits down on it, and the run ends
// in success.
TEST(GeneratedMissionPlayTest, OnTheRiverTheERJ145PlayerEndsSeatedOnTheRaftOfHisDoor) {
    namespace fs = std::filesystem;
    auto mission = Mission(PlaceType::River);
    mission->BrimlowInitialData->BrimlowScenarioName = "ERJ145River";
    mission->BrimlowInitialData->BrimlowAircraftModel = AircraftModelType::EmbraerERJ145;
    mission->BrimlowPassengersAndCrew->BrimlowUserSeatLengthPercentage = 75;  // row 3, beside the doors
    const fs::path root = fs::temp_directory_path() / ("cabindrill-erj145-river-" + std::to_string(::getpid()));
    engine::LogCapture log;
    MissionWorld w;
    BrimlowUI* editor = w.EditorWithFile(root / "BRIMLOWScenarios", *mission);
    ASSERT_TRUE(editor);
    editor->StartSimulation();
    w.world.Step(0.02);
    std::error_code ec;
    fs::remove_all(root, ec);
    auto* m = w.world.FindObjectOfType<SimulationManagerForMG>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->gameObject().scene()->name(), "EmbraerERJ145");
    w.UntilStarted(m);
    EXPECT_TRUE(m->evacuationIsOnWater);
    UserPassenger* up = m->userPassenger.get();
    GameOverManager* end = GameOverManager::gameOverManagerInstance.get();
    ASSERT_TRUE(up && end);
    const auto& playerTrack = *(*m->emergencyScenario->DynamicData->PassengersTracks)[0];
    const std::string exit = *(*playerTrack.PersonBehaviorEvent)[0]->Behavior->Target;
    // On water he takes his vest at the seat, inflates it once out of the door and sits down on
    // the raft from the doorway, as the bar offers each.
    const BarPlay run = PlayByTheBar(w, *m, [](const UserPassenger& u, const std::string& offer) {
        const bool out = !u.chosenExit.empty() && u.currentAisles.empty();
        return offer == "TakeAndWearLifeVest" || (out && offer == "InflateLifeVest") ||
               (out && u.hasInflatedLiveVest && offer == "SeatOnRaft");
    });
    ASSERT_TRUE(end->visualizeMessage) << ::testing::PrintToString(run.steps);
    EXPECT_EQ(Logged(), run.pressed);
    EXPECT_EQ(run.pressed, (std::vector<std::string>{"TakeAndWearLifeVest", "UnfastenSeatBelt", "StandUp",
                                                     "StepOnAisle", "InflateLifeVest", "SeatOnRaft"}));
    EXPECT_EQ(run.steps.back(), "SeatOnRaft") << ::testing::PrintToString(run.steps);
    EXPECT_EQ(up->chosenExit, exit);
    Slide* slide = w.world.Find(exit)->GetComponent<Slide>();
    ASSERT_TRUE(slide);
    EXPECT_TRUE(slide->deployed);
    const engine::Transform* seat = up->transform().parent();
    ASSERT_TRUE(seat);
    EXPECT_TRUE(std::any_of(slide->seatPlaces.begin(), slide->seatPlaces.end(),
                            [&](const auto& s) { return s && &s->transform() == seat && !s->free; }))
        << "seated on a raft seat of " << exit;
    EXPECT_TRUE(up->isSeated && up->hasInflatedLiveVest);
    EXPECT_TRUE(up->scenarioCompleted);
    EXPECT_FALSE(up->gameOver);
    EXPECT_EQ(end->actualString, "疏散成功完成");
    EXPECT_TRUE(DunmereLogger::loggerInstance->isCompleted);
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
    std::printf("ERJ145 on the river: %s, seated on the raft of %s after %.2f s (frame %d)\n",
                ::testing::PrintToString(run.pressed).c_str(), exit.c_str(), run.frames * 0.02, run.frames);
}

// Out of an overwing hatch on land the player stands on the wing and walks to its slide or
// jump place by himself: the wing zones keep clear of that walk and lie beyond the wing's
// edges, where standing before a jump ends the run.
TEST(MissionRunTest, TheWingZonesLieBeyondTheWalkFromEachHatch) {
    struct Case {
        const char* scene;
        AircraftModelType model;
        std::vector<const char*> hatches;
    } cases[] = {
        {"AirbusA320", AircraftModelType::AirbusA320, {"LeftOverwing1", "LeftOverwing2", "RightOverwing1", "RightOverwing2"}},
        {"EmbraerERJ145", AircraftModelType::EmbraerERJ145, {"LeftOverwing1", "RightOverwing1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        auto mission = Mission(PlaceType::AirportRunway);
        mission->BrimlowInitialData->BrimlowAircraftModel = c.model;
        MissionWorld w;
        SimulationManagerForMG* m = w.Started<BrimlowEditorScenario>(mission, c.scene);
        ASSERT_TRUE(m);
        UserPassenger* up = OutOfTheSeat(*m);
        auto standAt = [&](const std::string& exit, Vector3 at) {
            up->chosenExit = exit;
            up->transform().SetPosition(at);
            for (int i = 0; i < 5; ++i) w.world.Step(0.02);
        };
        for (const char* exit : c.hatches)
            for (const char* place : {"OutsideRespawnPlace", "SlidePlace", "JumpPlace"}) {
                standAt(exit, w.world.Find(std::string(exit) + "/" + place)->transform().position());
                EXPECT_FALSE(up->gameOver) << exit << "/" << place;
            }
        GameOverManager* end = GameOverManager::gameOverManagerInstance.get();
        ASSERT_TRUE(end);
        const Vector3 hatch = w.world.Find("LeftOverwing1/OutsideRespawnPlace")->transform().position();
        standAt("LeftOverwing1", hatch + Vector3(-4.0f, 0, 0));  // on out towards the tip
        EXPECT_TRUE(up->gameOver);
        EXPECT_EQ(end->actualString, GameOverManager::SafetyTip(GameOverCause::FallFromWings));
    }
}
