#include <gtest/gtest.h>

#include <string>

#include "engine/core/Settings.h"
#include "game/interface/DMKnowledgeTestManager.h"
#include "game/interface/MobileMenuManager.h"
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
    const std::vector<std::vector<int>> key{{1, 2, 3}, {1}, {3}, {2}, {2, 3}, {4}, {1, 2}, {4}, {3}, {1}, {2, 3}, {0, 2}};
    Tap(Centre("TestGUI/RequestFirst/Base/ToQuestion_1"));
    for (int q = 0; q < 12; ++q) {
        std::string page = "TestGUI/Question_" + std::to_string(q + 1) + "/Base/";
        for (int o : key[std::size_t(q)]) Tap(Centre(page + "Answer_" + std::to_string(q * 10 + o)));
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
    Seconds(1);
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile") << "a missing level cannot be started";
    Tap(Centre("GUI/Levels/BackButton"));
    EXPECT_EQ(menu.currentMenu->gameObject().name(), "Main");

    auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["type"], "KnowledgeTest");
    EXPECT_EQ(records[0]["data"]["CorrectQuestions"], 12);
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("FirstTestCompleted"), 1) << "saved in the store file";
    EXPECT_EQ(Settings::GetString("InvertVerticalAxis"), "No");
}

}  // namespace
