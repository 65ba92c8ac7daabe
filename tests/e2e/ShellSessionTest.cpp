/*
 * Plays the built game from start-up with simulated taps, held axes and an input script, then
 * checks what the player sees and what is saved. The first test stays on the menu and the
 * knowledge test. The second goes through WholeGameTest, whose helpers start a level from its card
 * and play the tutorial by hand. StartFromCard notes the world time at which the level began, and
 * ScriptFrom needs that time to line a recorded run up with the level. Both tests end by reloading
 * the settings and counting the session records, so they cover the saved state as well as the
 * screen.
 */
#include <gtest/gtest.h>

#include <string>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/interface/BoardingTutorialUserControlsA320.h"
#include "game/interface/LevelTable.h"
#include "game/services/DunmereLogger.h"
#include "game/interface/DMKnowledgeTestManager.h"
#include "game/interface/MobileMenuManager.h"
#include "tests/e2e/LevelPlay.h"
#include "tests/game/interface/ShellTestSupport.h"

using namespace engine;

namespace {

// The game as a player meets it, as far as this build's levels go: start-up, the menu,
// the knowledge test reached from the main page by taps, and back to the menu, whose
// level page offers the levels that exist.
TEST_F(ShellTest, FromStartUpThroughTheKnowledgeTestBackToTheMenu) {
    MakeRecordStore();
    StartGame();
    ASSERT_EQ(ActiveScene(), "DM_Menu_Mobile");
    EXPECT_EQ(Settings::GetInt("IntSensitivity"), 50);

    Tap(Centre("GUI/Main/KnowledgeTestButton"));
    Seconds(0.7f);
    ASSERT_EQ(ActiveScene(), "DM_Test");
    // Right options per question, counted from 0 within the question. The answer buttons are
    // numbered in tens across the whole test: the fifth question has q = 4 and options 2 and 3, so
    // Answer_42 and Answer_43 are tapped.
    const std::vector<std::vector<int>> key{{1, 2, 3}, {1}, {3}, {2}, {2, 3}, {4}, {1, 2}, {4}, {3}, {1}, {2, 3}, {0, 2}};
    Tap(Centre("TestGUI/RequestFirst/Base/ToQuestion_1"));
    for (int q = 0; q < 12; ++q) {
        std::string page = "TestGUI/Question_" + std::to_string(q + 1) + "/Base/";
        for (int o : key[std::size_t(q)]) Tap(Centre(page + "Answer_" + std::to_string(q * 10 + o)));
        // Pages count from 1 while q counts from 0, so the page for q = 0 leads to ToQuestion_2.
        // The twelfth page has no successor and leads to the results.
        Tap(Centre(page + (q < 11 ? "ToQuestion_" + std::to_string(q + 2) : std::string("ToResults"))));
    }
    EXPECT_EQ(world.Find("TestGUI/Results/Base/ResultText")->GetComponent<ui::Text>()->text,
              "100% correct (12 out of 12)");
    Tap(Centre("TestGUI/Results/Base/QuitButton"));
    Frames(2);
    ASSERT_EQ(ActiveScene(), "DM_Menu_Mobile");
    Seconds(3.1f);

    Tap(Centre("GUI/Main/ToLevels"));
    MobileMenuManager& menu = *MobileMenuManager::instance.get();
    ASSERT_EQ(menu.currentMenu->gameObject().name(), "Levels");
    EXPECT_TRUE(Shown("GUI/Levels/LevelPanel/Level_00/Base/Unavailable")) << "no tutorial scene in this build";
    Tap(Centre("GUI/Levels/LevelPanel/Level_00/Base"));
    // A full second gives a wrongly started load time to show up before the scene is checked.
    Seconds(1);
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile") << "a missing level cannot be started";
    Tap(Centre("GUI/Levels/BackButton"));
    EXPECT_EQ(menu.currentMenu->gameObject().name(), "Main");

    auto records = Records();
    // Has to stop the test on failure, since records[0] is read next. A count of one also shows
    // that the refused level left no record behind.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["type"], "KnowledgeTest");
    EXPECT_EQ(records[0]["data"]["CorrectQuestions"], 12);
    // Drops the values held in memory, so the two checks below read what was really written.
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("FirstTestCompleted"), 1) << "saved in the store file";
    EXPECT_EQ(Settings::GetString("InvertVerticalAxis"), "No");
}

// An input script of a level's correct run, its clock starting `start` seconds into the
// world's time.
std::unique_ptr<engine::ScriptedInput> ScriptFrom(const std::string& path, double start) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = engine::InputScript::Parse(ShiftedScript(text.str(), 0, start, start), path, error);
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // A script that does not parse is reported here with its error text, and the function then
    // returns null.
    EXPECT_TRUE(script) << error;
    return script ? std::make_unique<engine::ScriptedInput>(*script) : nullptr;
}

// ShellTest with the steps needed to play levels. The ASSERTs inside its void helpers end only the
// helper, not the test that called it, which is why the test checks the active scene again after
// each StartFromCard.
class WholeGameTest : public ShellTest {
protected:
    // Steps until the condition holds; false after `limit` seconds.
    bool Until(const std::function<bool()>& done, float limit) {
        // The limit is counted in 20 ms frames, so 2 seconds are 100 frames. The condition is
        // tested before each frame and once more on return, so it must be free of side effects.
        for (int i = 0; i < int(limit / 0.02f) && !done(); ++i) Frames(1);
        return done();
    }
    MobileMenuManager& Menu() { return *MobileMenuManager::instance.get(); }
    // Holds for one-digit levels only, as the leading zero is fixed: 1 gives Level_01.
    std::string Card(int k) { return "GUI/Levels/LevelPanel/Level_0" + std::to_string(k) + "/Base"; }
    void StartFromCard(int k) {
        Menu().ShowMenu(Menu().levelMenu.get());
        Menu().GoToLevel(k);
        // The tap goes to where the card's centre is at that moment, so the page gets time to
        // bring card k into place first.
        Seconds(0.6f);
        Tap(Centre(Card(k)));
        // The loading page must be up before ContinueToScene is called below, as that call is what
        // lets the player go on into the level.
        ASSERT_TRUE(Until([&] { return Menu().currentMenu->gameObject().name() == "Loading"; }, 2));
        Seconds(1.5f);
        Menu().ContinueToScene();
        // The load finishes on a worker: the level starts on whichever frame it is ready.
        const std::string scene = LevelTable::Level(k).scene;
        ASSERT_TRUE(Until([&] { return ActiveScene() == scene; }, 5)) << scene;
        // Read on the frame in which the level is first seen active. The load time varies from run
        // to run, so a script has to be shifted by this value and not by a fixed one.
        levelStart = Time::timeAsDouble();
    }
    // World time in seconds at which the latest level started; 0 until StartFromCard has
    // succeeded.
    double levelStart = 0;
    // The axis keeps this value on every following frame until Let removes it.
    void Hold(const char* axis, float v) { input->axes[axis] = v; }
    void Let(const char* axis) { input->axes.erase(axis); }
    // One frame down and one frame up, so that the next press counts as a new one. Clearing the
    // set releases any other held button too.
    void PressAction(int slot) {
        input->buttons.insert("Action" + std::to_string(slot));
        Frame();
        input->buttons.clear();
        Frame();
    }
    // The tutorial as a player plays it: in along the bridge, down the aisle to row 19,
    // the bag into the bin, across to the window seat, belt on, a look out of the window.
    void PlayTheTutorial() {
        using Phase = BoardingTutorialUserControlsA320::BoardingTutorialPhase;
        auto* c = world.Find("MaleUser")->GetComponent<BoardingTutorialUserControlsA320>();
        ASSERT_TRUE(c);
        // Makes a condition for Until. The phase alone is not enough: the GUI must be back and
        // interaction enabled, or the next input could come too early. The inner lambda copies c
        // and p, so it stays valid after this call returns.
        auto in = [&](Phase p) { return [c, p] { return c->currentPhase == p && c->showGUI && c->interactionEnabled; }; };
        Seconds(1.3f);
        Hold("Vertical", 1);
        ASSERT_TRUE(Until(in(Phase::InFrontGalley), 20));
        // The galley phase begins before the body is in line with the aisle, which runs near x =
        // 0. Turning at once would leave the walk off the aisle.
        ASSERT_TRUE(Until([&] { return c->transform().position().x > -0.1f; }, 5));
        Let("Vertical");
        Hold("HorizontalR", 1);
        ASSERT_TRUE(Until(in(Phase::OnAisleBeforeSeat), 10));
        Let("HorizontalR");
        Hold("Vertical", 1);
        ASSERT_TRUE(Until(in(Phase::OnAisleNearSeat), 30));
        Let("Vertical");
        Seconds(0.2f);
        PressAction(5);
        ASSERT_TRUE(Until(in(Phase::OnSeatBlock), 10));
        // Two moves of one seat each, from the aisle seat past the middle one to the window. The
        // axis is let go after two frames so that one hold gives one step, and the GUI coming back
        // marks the end of that step.
        for (int step = 0; step < 2; ++step) {
            Hold("Horizontal", 1);
            Frames(2);
            Let("Horizontal");
            ASSERT_TRUE(Until([&] { return c->showGUI; }, 5));
        }
        ASSERT_TRUE(Until(in(Phase::OnRightSeat), 1));
        // The new phase makes its offers a frame after it begins, so the button is pressed only
        // after that.
        Frames(1);
        PressAction(1);
        ASSERT_TRUE(Until(in(Phase::Seated), 10));
        Frames(1);
        PressAction(2);
        ASSERT_TRUE(Until(in(Phase::End), 10));
        Hold("HorizontalR", 1);
        ASSERT_TRUE(Until([&] { return c->completed; }, 5));
        Let("HorizontalR");
    }
};

// The game as a player meets it: start-up, the menu, the tutorial, level 1 played right,
// its debriefing with the medal and the time, and back to the menu with level 2 open.
TEST_F(WholeGameTest, FromStartUpThroughTheTutorialAndLevelOneToLevelTwo) {
    CopyAllAssets();
    MakeRecordStore();
    StartGame();
    ASSERT_EQ(ActiveScene(), "DM_Menu_Mobile");
    Menu().ShowMenu(Menu().levelMenu.get());
    EXPECT_TRUE(Shown(Card(1) + "/Locked"));

    StartFromCard(0);
    ASSERT_EQ(ActiveScene(), "DM00_Tutorial_A320");
    PlayTheTutorial();
    // Nothing is tapped here: the completed tutorial goes back to the menu by itself.
    ASSERT_TRUE(Until([&] { return ActiveScene() == "DM_Menu_Mobile"; }, 3));
    EXPECT_EQ(Settings::GetInt("TutorialPlayed"), 1);
    Seconds(3.1f);
    Menu().ShowMenu(Menu().levelMenu.get());
    EXPECT_FALSE(Shown(Card(1) + "/Locked")) << "the tutorial opens level 1";

    StartFromCard(1);
    ASSERT_EQ(ActiveScene(), "DM01_Overrun_777");
    // Added only now because the script's start time is known only once the level is running.
    world.Service<InputSystem>().AddBackend(
        ScriptFrom(std::string(CABINDRILL_TEST_INPUTS) + "/dm01_overrun_777/correct.input", levelStart));
    ASSERT_TRUE(Until([&] { return ActiveScene() == "DM_Debriefing_Mobile"; }, 240)) << "level 1 completed";
    Seconds(4);
    EXPECT_TRUE(Shown("Canvas/ScoreDebriefing"));
    EXPECT_EQ(world.Find("Canvas/ScoreDebriefing/Base/Trophy")->GetComponent<ui::Image>()->spriteName(), "GoldMedal");
    EXPECT_EQ(Settings::GetString("LV1BestScoreWings"), "Gold");
    const int best = Settings::GetInt("LV1BestTimeScore", 0);
    // The lower bound also catches a score that was never saved, since the default is 0.
    EXPECT_GT(best, 60);
    EXPECT_LT(best, 400);

    Tap(Centre("Canvas/ScoreDebriefing/Base/ContinueButton"));
    ASSERT_TRUE(Until([&] { return ActiveScene() == "DM_Menu_Mobile"; }, 5));
    Seconds(3.1f);
    EXPECT_EQ(Menu().currentLevelCentered, 2) << "the menu comes back on the next level";
    EXPECT_TRUE(MobileMenuManager::LevelUnlocked(2)) << "level 1's medal opens level 2";
    Menu().ShowMenu(Menu().levelMenu.get());
    // LevelUnlocked looks at the player's progress, while the card's lock also depends on the
    // scene being there. Comparing with Available keeps the check valid for builds with and
    // without level 2.
    EXPECT_EQ(Shown(Card(2) + "/Locked"), !LevelTable::Available(2)) << "unless this build lacks its scene";

    Settings::Reload();
    EXPECT_EQ(Settings::GetString("LV1BestScoreWings"), "Gold") << "kept in the store file";
    EXPECT_EQ(Settings::GetInt("LV0BestTimeScore", 0) > 0, true);
    int sessions = 0;
    // Each comparison adds 1 for a matching record and 0 otherwise, so records of other types do
    // not disturb the count.
    for (auto& r : Records()) sessions += r["type"] == "DMSession";
    EXPECT_EQ(sessions, 2) << "the tutorial's and level 1's";
}

}  // namespace
