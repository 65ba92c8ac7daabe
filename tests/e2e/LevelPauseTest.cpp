// Every level opens its pause menu on the back key, also while a death sequence holds the
// player; the taps that work the menu are its own, play goes on from where it stood when the
// menu is closed, and its exit leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/interface/PausePanel.h"
#include "game/levels/DunmereLevelScript.h"
#include "game/runtime/Person.h"
#include "tests/e2e/LevelPlay.h"

namespace {

// What must stand still while the menu is open: the level's clock, the session's play time
// and where everyone is.
struct Frozen {
    double levelTime = 0;
    float playSeconds = 0;
    std::vector<engine::Vector3> places;
    bool operator==(const Frozen&) const = default;
};

class LevelPauseTest : public LevelPlay<DunmereLevelScript>, public ::testing::WithParamInterface<const char*> {
protected:
    LevelPauseTest() : LevelPlay(3, GetParam(), "") {}

    PausePanel* Panel() {
        engine::GameObject* go = world.Find("PausePanel");
        return go ? go->GetComponent<PausePanel>() : nullptr;
    }
    bool Shown(const char* name) {
        engine::GameObject* go = world.Find(name);
        return go && go->activeInHierarchy();
    }
    Frozen Snapshot() {
        Frozen f{level->LevelTime(), logger->playSeconds, {}};
        for (Person* p : world.FindObjectsOfType<Person>()) f.places.push_back(p->transform().position());
        return f;
    }
    // Steps to `t` seconds of real time: the world's clock stands still behind the menu.
    void RealTo(double t) {
        while (world.time().unscaledTime < t) Step();
    }
    // The back key at `at` real seconds (as input scripts count), and a frame after it.
    void BackKeyAt(double at) {
        RealTo(at - 0.01);
        ASSERT_TRUE(Feed("at " + std::to_string(at) + " key Escape\n", "back key"));
        RealTo(at + 0.03);
    }
    // A finger's tap on the middle of the widget at `path` (under "Canvas"), at `at` real seconds.
    void TapAt(double at, const std::string& path) {
        engine::GameObject* go = world.Find("Canvas/" + path);
        ASSERT_TRUE(go) << path;
        const engine::Rect r = engine::ui::RectTransform::ScreenAreaOf(*go);
        const std::string xy = std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2);
        RealTo(at - 0.01);
        ASSERT_TRUE(Feed("at " + std::to_string(at) + " touch 0 began " + xy + "\nat " + std::to_string(at + 0.1) +
                             " touch 0 ended " + xy + "\n",
                         "tap"));
        RealTo(at + 0.15);
    }
    bool MessageFadesOut() { return manager->showMessageFader->Direction() == Utility::Fader::Directions::down; }
    void ExpectOpen(bool open) {
        PausePanel* panel = Panel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->paused, open);
        EXPECT_EQ(Shown("PauseMenu"), open);
        EXPECT_EQ(engine::Time::timeScale(), open ? 0.f : 1.f);
    }
};

TEST_P(LevelPauseTest, TheBackKeyStopsTheLevelUntilPressedAgain) {
    ASSERT_TRUE(Load());
    RealTo(6);
    ExpectOpen(false);
    EXPECT_TRUE(Shown("PauseButton"));

    BackKeyAt(6.5);
    ExpectOpen(true);
    EXPECT_FALSE(Shown("PauseButton"));
    const Frozen atPause = Snapshot();
    RealTo(9);
    EXPECT_TRUE(Snapshot() == atPause) << "the level ran on behind the menu";
    Panel()->SetSubtitles(1);
    EXPECT_FALSE(level->useSubtitles) << "the choice waits for the menu to close";

    BackKeyAt(9.5);
    ExpectOpen(false);
    EXPECT_TRUE(Shown("PauseButton"));
    RealTo(11.5);
    // Only the time outside the menu counts: from 6.5 s on it stood still until 9.5 s.
    EXPECT_NEAR(level->LevelTime() - atPause.levelTime, 2, 0.1);
    EXPECT_GT(logger->playSeconds, atPause.playSeconds);
    EXPECT_TRUE(level->useSubtitles);
}

TEST_P(LevelPauseTest, TheMenusExitLeavesTheLevelUnfinished) {
    ASSERT_TRUE(Load());
    BackKeyAt(6.5);
    ExpectOpen(true);
    Panel()->ExitToMenu();
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    // The log is saved half a second into the fade; the level's logger goes with its scene.
    RealTo(7.25);
    EXPECT_FALSE(logger->isCompleted);
    EXPECT_EQ(logger->timeScore, 3599);
    EXPECT_TRUE(RunUntil([&] { return world.scenes().GetActiveScene()->name() == DunmereUserControlsNew::kMenuScene; }, 5));
}

TEST_P(LevelPauseTest, TheBackKeyOpensTheMenuWhileADeathSequenceHoldsThePlayer) {
    ASSERT_TRUE(Load());
    RealTo(6);
    manager->GameOver(FatalErrorCause::BurstOnSeats);
    RealTo(6.4);
    ASSERT_TRUE(manager->fatalErrorInHand);
    EXPECT_FALSE(controls->interactionEnabled);
    EXPECT_FALSE(Shown("PauseButton")) << "a locked player has no pause button";

    BackKeyAt(6.5);
    ExpectOpen(true);
    const Frozen atPause = Snapshot();
    RealTo(9);
    EXPECT_TRUE(Snapshot() == atPause);
    EXPECT_FALSE(manager->visualizeMessage) << "the death sequence ran on behind the menu";

    BackKeyAt(9.5);
    ExpectOpen(false);
    EXPECT_TRUE(RunUntil([&] { return manager->visualizeMessage; }, 20)) << "the death sequence went on after the menu";
}

// The death's message waits for a touch of its own: the taps that work the menu over it, up
// to the one on Resume, are the menu's.
TEST_P(LevelPauseTest, ATapOnTheMenuLeavesTheDeathsMessageWaiting) {
    ASSERT_TRUE(Load());
    RealTo(6);
    manager->GameOver(FatalErrorCause::BurstOnSeats);
    ASSERT_TRUE(RunUntil([&] { return manager->visualizeMessage; }, 20));
    const double shown = world.time().unscaledTime;

    BackKeyAt(shown + 0.5);
    ExpectOpen(true);
    TapAt(shown + 1, "PausePanel/PauseMenu/Subtitles/Toggle_Enabled");
    TapAt(shown + 1.5, "PausePanel/PauseMenu/Resume");
    ExpectOpen(false);
    EXPECT_FALSE(manager->dismissErrorMessage);
    ASSERT_TRUE(manager->touchToContinueText);
    engine::GameObject& hint = manager->touchToContinueText->gameObject();
    ASSERT_TRUE(RunUntil([&] { return hint.activeSelf(); }, 5));
    RealTo(world.time().unscaledTime + 1);
    EXPECT_TRUE(manager->visualizeMessage);
    EXPECT_FALSE(MessageFadesOut()) << "a tap on the menu dismissed the message";

    TapAt(world.time().unscaledTime + 0.1, "FadePanel");
    EXPECT_TRUE(MessageFadesOut()) << "a tap beside the menu is the message's";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelPauseTest,
                         ::testing::Values("DM01_Overrun_777", "DM02_UnplannedDitching_A320", "DM03_AFatalEncounter",
                                           "DM04_Survivor", "DM05_RejectedTakeOff", "DM06_CabinSmoke"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

}  // namespace
