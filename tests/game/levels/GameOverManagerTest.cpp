/*
 * Plays the end of a run for each cause and checks its timing, texts, buttons and what is carried
 * into the next scene. GameOverWorld builds the few objects the manager needs, and
 * RuntimeLinks::GameOver starts the ending. Frames are then stepped until the manager raises
 * visualizeMessage, after which the buttons can be tested. RuntimeLinks is shared static state, so
 * the fixture resets it at both ends of its life.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/generator/BrimlowRandom.h"
#include "game/generator/BrimlowUI.h"
#include "game/levels/GameOverManager.h"
#include "engine/ui/Text.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/SimulationManagerForMG.h"
#include "game/services/DunmereLogger.h"
#include "tests/game/runtime/RuntimeFixture.h"

using Cause = GameOverCause;
using engine::GameObject;

namespace {

// A run's end without the aircraft: a still scenario manager, the player object, a door,
// a surviving logger and the game-over manager. Frames are 10 ms, so every wait of the
// sequences ends on a frame.
class GameOverWorld {
public:
    // The links are reset before any component is created, so nothing from an earlier world
    // remains in them. The closing step gives the new components a first frame before a test uses
    // them. The clock speed of 1 lets the tests see it being stopped.
    explicit GameOverWorld(int levelNum = 7) {
        RuntimeLinks::Reset();
        manager = world.CreateGameObject("Managers")->AddComponent<StillManager>();
        manager->simulationClockSpeed = 1.0f;
        world.CreateGameObject("MaleUser");
        door = world.CreateGameObject("1L")->AddComponent<Door>();
        GameObject* logger = world.CreateGameObject("Logger");
        log = logger->AddComponent<DunmereLogger>();
        log->levelNum = levelNum;
        world.DontDestroyOnLoad(logger);
        gameOver = world.CreateGameObject("GameOverManager")->AddComponent<GameOverManager>();
        Step();
    }
    // Runs before the world member is destroyed, so the static links are cleared while the objects
    // still exist.
    ~GameOverWorld() { RuntimeLinks::Reset(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.01);
    }
    // Seconds from the call to the end-of-run screen.
    double TimeToMessage(Cause cause) {
        // Starts the ending and returns the simulated seconds until the message. The loop gives up
        // after 2000 frames, or 20 s, well above the longest sequence of 8.6 s.
        const double start = world.time().time;
        EXPECT_TRUE(RuntimeLinks::GameOver(cause, door));
        for (int i = 0; i < 2000 && !gameOver->visualizeMessage; ++i) Step();
        EXPECT_TRUE(gameOver->visualizeMessage);
        return world.time().time - start;
    }
    // Creates an object that survives scene changes and carries one component of the given type.
    // If it is gone after a button press, the button removed it and not the scene load.
    template <class H>
    H* Hold() {
        GameObject* go = world.CreateGameObject(typeid(H).name());
        world.DontDestroyOnLoad(go);
        return go->AddComponent<H>();
    }

    engine::World world;
    StillManager* manager = nullptr;
    Door* door = nullptr;
    DunmereLogger* log = nullptr;
    GameOverManager* gameOver = nullptr;
};

}  // namespace

TEST(GameOverManagerTest, EachSequenceLastsAsLongAsItsTableSays) {
    const std::pair<Cause, double> cases[] = {
        {Cause::NoOxygenMask, 2.8},     {Cause::NoSeatBelt, 5.8},     {Cause::NoBrace, 5.0},
        {Cause::EarlyInflateLiveVest, 7.0}, {Cause::DrownOnSeats, 8.6}, {Cause::BurstOnSeats, 4.9},
        {Cause::DrownOnAisle, 8.6},     {Cause::InsideSmoke, 3.3},    {Cause::LongInsideSmoke, 3.1},
        {Cause::BurstOnAisle, 4.2},     {Cause::FallFromBrokenCabin, 3.1}, {Cause::WaterDoor, 7.6},
        {Cause::FireDoor, 6.4},         {Cause::DebrisDoor, 4.8},     {Cause::NoLifeVest, 6.6},
        {Cause::FallFromWings, 3.1},    {Cause::HurtInUnsafeArea, 4.1}, {Cause::WastedTimeOnWing, 1.0},
        {Cause::WastedTimeOnRaft, 1.0}, {Cause::KeepLuggage, 1.0},    {Cause::Success, 1.0},
    };
    for (auto [cause, seconds] : cases) {
        SCOPED_TRACE(GameOverManager::Description(cause));
        GameOverWorld w;
        // A sequence can contain several waits in a row. The tolerance of 0.065 s covers six of
        // them each ending one 10 ms frame late.
        const double took = w.TimeToMessage(cause);
        // A wait ends on the first frame at or after its time: at most a frame late each.
        EXPECT_NEAR(took, seconds, 0.065);
        EXPECT_EQ(w.manager->simulationClockSpeed, 0.0f);
        EXPECT_EQ(w.gameOver->actualString, GameOverManager::SafetyTip(cause));
        // The session is saved as completed only for Success.
        EXPECT_EQ(w.log->isCompleted, cause == Cause::Success);
    }
}

TEST(GameOverManagerTest, SuccessShowsItsTipAndTheButtonsAfterASecondLabelledByLevel) {
    for (int level : {7, 8}) {
        GameOverWorld w(level);
        // The panel, buttons and label are added after the manager's first frame. The step below
        // lets it find them and hide the buttons before the run ends.
        GameObject* panel = w.world.CreateGameObject("MessageTextPanel");
        GameObject* buttons = w.world.CreateGameObject("RetryOrExitButtons", &panel->transform());
        GameObject* newEdit = w.world.CreateGameObject("NewEdit", &buttons->transform());
        auto* label = w.world.CreateGameObject("Text", &newEdit->transform())->AddComponent<engine::ui::Text>();
        w.world.CreateGameObject("Canvas");
        w.Step();
        EXPECT_FALSE(buttons->activeSelf());
        w.TimeToMessage(Cause::Success);
        EXPECT_EQ(w.gameOver->actualString, "疏散成功完成");
        EXPECT_STREQ(GameOverManager::IconName(Cause::Success), "MGGoldMedal");
        EXPECT_EQ(w.gameOver->GetFatalErrorMessage(Cause::Success), "成功");
        EXPECT_EQ(label->text, level == 8 ? "编辑" : "新");
        // 99 frames are 0.99 s after the message, just short of the delay; two more make 1.01 s,
        // just past it.
        w.Step(99);
        EXPECT_FALSE(buttons->activeSelf());
        w.Step(2);
        EXPECT_TRUE(buttons->activeSelf());
        EXPECT_TRUE(w.gameOver->IsShow);
    }
}

// Each button drops different survivors: Retry only the logger, Exit only the generator UI, New
// the logger and the random scenario, Edit only the logger. New and Edit are the same button, and
// the level decides between them.
TEST(GameOverManagerTest, TheButtonsDecideWhatSurvivesAndWhereTheRunGoes) {
    struct Case {
        const char* button;
        int level;
        bool logger, ui, random, editor;  // still alive after the press
        const char* scene;
    } cases[] = {
        {"Retry", 7, false, true, true, true, "AirbusA320"},
        {"Exit", 7, true, false, true, true, "DM_Menu_Mobile"},
        {"New", 7, false, true, false, true, "AirbusA320"},
        {"Edit", 8, false, true, true, true, "LevelEditor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GameOverWorld w(c.level);
        auto* ui = w.Hold<BrimlowUI>();
        auto* random = w.Hold<BrimlowRandom>();
        auto* editor = w.Hold<BrimlowEditorScenario>();
        // Handles turn false when their object is destroyed, so they can still be tested after the
        // press, when a plain pointer might dangle.
        engine::Handle<GameObject> uiGo = &ui->gameObject(), randomGo = &random->gameObject(),
                                   editorGo = &editor->gameObject(), loggerGo = &w.log->gameObject();
        w.TimeToMessage(Cause::KeepLuggage);
        // 1.1 s, past the one-second delay after which the buttons appear.
        w.Step(110);
        const std::string button = c.button;
        // Both presses fall within one frame, before any destruction or scene change has been
        // stepped.
        for (int press = 0; press < 2; ++press) {  // a second press changes nothing
            if (button == "Retry") w.gameOver->Retry();
            else if (button == "Exit") w.gameOver->ExitToMenu();
            else w.gameOver->NewEdit();
        }
        // Survivors are checked after a single frame, and the scene only after a further 1.1 s,
        // when the change has had time to finish.
        w.Step();
        EXPECT_EQ(bool(loggerGo), c.logger);
        EXPECT_EQ(bool(uiGo), c.ui);
        EXPECT_EQ(bool(randomGo), c.random);
        EXPECT_EQ(bool(editorGo), c.editor);
        w.Step(110);
        if (c.scene) {
            ASSERT_TRUE(w.world.scenes().GetActiveScene());
            EXPECT_EQ(w.world.scenes().GetActiveScene()->name(), c.scene);
        }
    }
}

// The player starts at z = 0 and slides one unit along z. With the head end at 5 and the tail end
// at -20 the head is nearer, giving +1; with 20 and -5 it is the tail, giving -1. At equal
// distances the tail is chosen.
TEST(GameOverManagerTest, TheSlideFromABrokenCabinGoesToTheNearerBrokenEnd) {
    struct Case {
        float head, tail;
        float dz;
    } cases[] = {{5, -20, 1}, {20, -5, -1}, {10, -10, -1}};
    for (const Case& c : cases) {
        GameOverWorld w;
        auto* mission = w.world.CreateGameObject("Mission")->AddComponent<SimulationManagerForMG>();
        // Disabled so that it does not run a mission of its own; it only supplies the two end
        // positions through the static instance set below.
        mission->SetEnabled(false);
        SimulationManager::simulationManagerInstance = mission;
        mission->originalHeadBottomPosition = engine::Vector3(0, 0, c.head);
        mission->originalTailBottomPosition = engine::Vector3(0, 0, c.tail);
        GameObject* user = w.world.Find("MaleUser");
        RuntimeLinks::GameOver(Cause::FallFromBrokenCabin);
        // 1.5 s is enough for the slide to finish, though the whole sequence lasts 3.1 s.
        w.Step(150);
        EXPECT_NEAR(user->transform().position().z, c.dz, 1e-4) << c.head << " " << c.tail;
    }
}
