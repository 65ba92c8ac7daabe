/*
 * Checks the local game service: when and how sign-in answers, what it records, and how it stands
 * in as the global instance. Authenticate answers through a callback, which waits for the next
 * World step if a world exists and otherwise runs at once. The settings and the installed service
 * are global, so tests have to put them back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/services/GameService.h"
#include "engine/services/LocalGameService.h"

using namespace engine;

namespace {

class LocalGameServiceTest : public ::testing::Test {
protected:
    // Runs after each test, so a stored sign-in choice or an installed replacement does not leak
    // into the next one.
    void TearDown() override {
        Settings::DeleteKey(LocalGameService::SignInSetting);
        GameService::Install(nullptr);
    }
    LocalGameService service;
    // Empty means that no answer has come yet, which a plain bool could not tell apart from a
    // refusal.
    std::optional<bool> answer;
};

}  // namespace

TEST_F(LocalGameServiceTest, SignInAnswersOnTheNextFrameFromTheSetting) {
    for (int setting : {1, 0}) {
        SCOPED_TRACE(setting);
        World world;
        // A new service for each round, so the sign-in from setting 1 cannot carry over into the
        // round with 0.
        LocalGameService fresh;
        Settings::SetInt(LocalGameService::SignInSetting, setting);
        answer.reset();
        fresh.Authenticate([&](bool ok) { answer = ok; });
        EXPECT_FALSE(answer);
        EXPECT_FALSE(fresh.isAuthenticated());
        world.Step(0.02);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, setting == 1);
        EXPECT_EQ(fresh.isAuthenticated(), setting == 1);
        EXPECT_EQ(fresh.userId(), setting == 1 ? "local-player" : "");
        EXPECT_EQ(fresh.userName(), setting == 1 ? "Player" : "");
    }
}

TEST_F(LocalGameServiceTest, WithoutAWorldTheAnswerComesAtOnce) {
    Settings::SetString(LocalGameService::UserIdSetting, "p-42");
    service.Authenticate([&](bool ok) { answer = ok; });
    // No sign-in choice is stored here, and the answer is yes.
    EXPECT_EQ(answer, true);
    EXPECT_EQ(service.userId(), "p-42");
    // TearDown removes only the sign-in setting, so this key has to be deleted here.
    Settings::DeleteKey(LocalGameService::UserIdSetting);
}

TEST_F(LocalGameServiceTest, AnswerForAReplacedBackendIsDropped) {
    World world;
    {
        // Destroyed at the end of the block with its answer still pending; the step afterwards
        // must not run the callback.
        LocalGameService gone;
        gone.Authenticate([&](bool ok) { answer = ok; });
    }
    world.Step(0.02);
    EXPECT_FALSE(answer);
}

TEST_F(LocalGameServiceTest, ScreensAndReportsAreRecorded) {
    service.ShowLeaderboardUI();
    service.ShowAchievementsUI();
    service.ReportScore(117000, "board-1");
    service.ReportProgress("gold-1", 100.0);
    // Arguments are recorded as text, in call order; 100.0 becomes "100".
    EXPECT_EQ(service.log().calls(), (std::vector<RecordedCall>{{"ShowLeaderboardUI", {}},
                                                               {"ShowAchievementsUI", {}},
                                                               {"ReportScore", {"117000", "board-1"}},
                                                               {"ReportProgress", {"gold-1", "100"}}}));
}

TEST_F(LocalGameServiceTest, InstanceIsLocalUntilReplaced) {
    EXPECT_NE(dynamic_cast<LocalGameService*>(&GameService::Instance()), nullptr);
    auto replacement = std::make_unique<LocalGameService>();
    // Taken before the move, which leaves replacement empty.
    GameService* raw = replacement.get();
    GameService::Install(std::move(replacement));
    EXPECT_EQ(&GameService::Instance(), raw);
}
