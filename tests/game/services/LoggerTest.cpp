/*
 * Drives DunmereLogger through short sessions: events and frames go in, SaveLog closes the
 * session, and the tests look at the score, the badge, the stored best results and the records
 * built for sending. Play time either grows through World::Step or is set directly where only the
 * scoring matters. Settings is shared by all tests, so the fixture clears it before each one.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/services/DunmereLogger.h"

using namespace engine;

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the logger is created, so it starts without values left by another test.
        Settings::DeleteAll();
        logger = world.CreateGameObject("Logger")->AddComponent<DunmereLogger>();
        logger->levelNum = 3;
        logger->levelName = "GroundCollision";
    }
    void Fatal(FatalErrorCause c) { logger->AddLogEvent(DunmereFatalErrorLogEvent(DateTime::Now(), 0, 0, 0, c)); }
    void NonFatal(NonFatalErrorCause c) {
        logger->AddLogEvent(DunmereNonFatalErrorLogEventType(DateTime::Now(), 1, 2, 3, c));
    }
    World world;
    // Borrowed: the component belongs to an object in world and must not be deleted here.
    DunmereLogger* logger;
};

TEST_F(LoggerTest, ScoreAndBadgeFollowDistinctCausesAndPenaltiesPerOccurrence) {
    struct Case {
        std::vector<FatalErrorCause> fatal;
        std::vector<NonFatalErrorCause> nonFatal;
        int score;
        const char* badge;
    };
    using F = FatalErrorCause;
    using N = NonFatalErrorCause;
    // The score is the whole seconds of play time plus penalties, and lower is better: 92.7 s
    // gives 92, two non-fatal errors add 5 each for 102, and a fatal one adds 15 more for 117. The
    // badge counts distinct causes instead, so WrongDirection twice still gives Silver while two
    // different causes give Bronze.
    std::vector<Case> cases = {
        {{}, {}, 92, "Gold"},
        {{}, {N::WrongDirection, N::WrongDirection}, 102, "Silver"},
        {{}, {N::WrongDirection, N::TakenLuggage}, 102, "Bronze"},
        {{F::NoBrace}, {N::WrongDirection, N::WrongDirection}, 117, "None"},
    };
    for (auto& c : cases) {
        World w;
        // Best results are kept in Settings, so without this the Gold of the first case would
        // outlast the poorer badges that follow.
        Settings::DeleteAll();
        auto* l = w.CreateGameObject("Logger")->AddComponent<DunmereLogger>();
        l->levelNum = 3;
        l->playSeconds = 92.7f;
        for (auto f : c.fatal) l->AddLogEvent(DunmereFatalErrorLogEvent(DateTime::Now(), 0, 0, 0, f));
        for (auto n : c.nonFatal) l->AddLogEvent(DunmereNonFatalErrorLogEventType(DateTime::Now(), 0, 0, 0, n));
        // An action costs nothing; the expected scores contain no share for it.
        l->AddLogEvent(DunmereActionLogEvent(DateTime::Now(), 0, 0, 0, "FastenSeatBelt", ""));
        l->SaveLog(true);
        EXPECT_EQ(l->timeScore, c.score) << c.badge;
        EXPECT_EQ(l->currentBadge, c.badge);
        EXPECT_EQ(Settings::GetString("LV3BestScoreWings"), c.badge);
        EXPECT_EQ(Settings::GetInt("LV3BestTimeScore"), c.score);
    }
}

TEST_F(LoggerTest, BestResultsAreNeverLowered) {
    Settings::SetString("LV3BestScoreWings", "Silver");
    Settings::SetInt("LV3BestTimeScore", 100);
    logger->playSeconds = 92.7f;
    Fatal(FatalErrorCause::NoBrace);
    logger->SaveLog(true);
    // 92 plus 15 for the fatal error. That is worse than the stored 100, so neither stored value
    // may change.
    EXPECT_EQ(logger->timeScore, 107);
    EXPECT_EQ(Settings::GetString("LV3BestScoreWings"), "Silver");
    EXPECT_EQ(Settings::GetInt("LV3BestTimeScore"), 100);
}

TEST_F(LoggerTest, AnIncompleteSessionTouchesNoBestResultAndSavesOnce) {
    Settings::SetFloat("TotalAppUsage", 10.0f);
    logger->playSeconds = 40.0f;
    logger->SaveLog(false);
    // An unfinished session gets this fixed score whatever its play time, and it is not stored as
    // a best result. The usage total still grows, from 10 to 50.
    EXPECT_EQ(logger->timeScore, 3599);
    EXPECT_FALSE(Settings::HasKey("LV3BestTimeScore"));
    EXPECT_FLOAT_EQ(Settings::GetFloat("TotalAppUsage"), 50.0f);
    auto session = logger->BuildSession("dev", 2, -1);
    EXPECT_EQ(session["Score"], 3599);

    // The level's own end arriving after the pause menu's exit changes nothing.
    logger->SaveLog(true);
    EXPECT_FALSE(logger->isCompleted);
    // A second save that was counted would have made this 90.
    EXPECT_FLOAT_EQ(Settings::GetFloat("TotalAppUsage"), 50.0f);
    logger->GameResumed();
    world.Step(0.02);
    EXPECT_FLOAT_EQ(logger->playSeconds, 40.0f);
}

TEST_F(LoggerTest, PausedTimeCountsNothingAndShortSessionsKeepFpsSentinels) {
    world.Step(0.02);
    logger->GamePaused();
    // These 100 frames amount to two seconds, but neither the time nor the frame count may include
    // them: 1 + 49 frames of 0.02 s make the expected 50 frames and 1 s.
    for (int i = 0; i < 100; ++i) world.Step(0.02);
    logger->GameResumed();
    for (int i = 0; i < 49; ++i) world.Step(0.02);
    EXPECT_NEAR(logger->playSeconds, 1.0f, 1e-4);
    EXPECT_EQ(logger->totalFrameCount, 50);
    auto s = logger->BuildSession("dev", 2, -1);
    // The largest 32-bit integer and 0 are the starting values of the minimum and maximum, still
    // there because no measuring window has been counted.
    EXPECT_EQ(s["MinFps"], 2147483647);
    EXPECT_EQ(s["MaxFps"], 0);
    EXPECT_EQ(s["AvgFps"], 0);
}

TEST_F(LoggerTest, FrameRateFiguresAfterSeveralWindows) {
    for (int i = 0; i < 60 * 5; ++i) world.Step(1.0 / 60.0);
    // 300 frames hold four windows of about 61 frames; the fifth is still open.
    EXPECT_EQ(logger->fpsMeasureNum, 4);
    // A window is about 60 frames plus the one that closes it.
    EXPECT_GE(logger->fpsMin, 60);
    EXPECT_LE(logger->fpsMin, 62);
    EXPECT_EQ(logger->fpsMax, logger->fpsMin);
}

TEST_F(LoggerTest, RecordsListTheirFieldsInOrder) {
    logger->AddLogEvent(DunmereActionLogEvent(DateTime::FromParts(2015, 1, 1, 10, 5, 9).value(), 1, 2, 3, "Brace", ""));
    NonFatal(NonFatalErrorCause::WrongDirection);
    Fatal(FatalErrorCause::InsideSmoke);
    auto s = logger->BuildSession("dev", 1, 0);
    std::vector<std::string> keys;
    for (auto& [k, v] : s.items()) keys.push_back(k);
    // The order is part of the check: a JSON type that sorts its keys would put Actions first.
    EXPECT_EQ(keys, (std::vector<std::string>{"DeviceID", "Version", "Level", "QualitySetting", "MinFps", "MaxFps",
                                              "AvgFps", "StartTime", "StopTime", "Timezone", "PlaySeconds", "Score",
                                              "Badge", "PlayerID", "Actions", "Errors"}));
    EXPECT_EQ(s["Actions"][0]["TimeStamp"], "2015-01-01-10-05-09");
    EXPECT_EQ(s["Actions"][0]["BehaviorName"], "Brace");
    // Both kinds of error share one list in the order they were logged, told apart by Type.
    EXPECT_EQ(s["Errors"][0]["Type"], "NonFatal");
    EXPECT_EQ(s["Errors"][0]["Cause"], "WrongDirection");
    EXPECT_EQ(s["Errors"][1]["Type"], "Fatal");
    EXPECT_EQ(s["Errors"][1]["Cause"], "InsideSmoke");
    auto d = logger->BuildDeviceProfile("dev", 1);
    EXPECT_EQ(d.begin().key(), "DeviceID");
    EXPECT_EQ(d["BestScore1"], -1);
    EXPECT_EQ(d["Language"], "Unknown");
}

TEST(LoggerTimezoneTest, StandardOffsetInWholeHours) {
    EXPECT_EQ(DunmereLogger::TimezoneFrom(2 * 3600, true), 1);   // UTC+1 in summer time
    // Half hours are cut towards zero: 5.5 becomes 5 and -3.5 becomes -3, where rounding down
    // would give -4.
    EXPECT_EQ(DunmereLogger::TimezoneFrom(19800, false), 5);     // +5:30
    EXPECT_EQ(DunmereLogger::TimezoneFrom(-12600, false), -3);   // -3:30
}

}  // namespace
