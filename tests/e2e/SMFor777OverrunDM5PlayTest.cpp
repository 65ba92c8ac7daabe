// Level 1, the runway overrun, played headless from scripted input in 20 ms frames: the
// correct play-through, and for each fatal cause a mistake that raises it once, its death
// and checkpoint, and a continuation that still completes the level.
#include "tests/e2e/Overrun777Play.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/runtime/CrewMember.h"

namespace {

using C = FatalErrorCause;

class SMFor777OverrunDM5PlayTest : public ::testing::Test, public Overrun777Play {
protected:
    // Plays the script to the end of the level (the debriefing scene replaces it).
    void PlayToTheEnd(double seconds = 240) {
        ASSERT_TRUE(RunUntil([&] { return !InLevel(); }, seconds)) << "the level did not end";
        EXPECT_EQ(world.scenes().GetActiveScene()->name(), SimulationManagerForDunmere::kDebriefingScene);
        EXPECT_TRUE(logger->isCompleted);
    }
    std::string VoiceOf(const char* crew) const {
        auto* source = world.Find(crew)->GetComponent<engine::AudioSource>();
        return source && source->clip() ? source->clip()->path() : "";
    }
};

}  // namespace

TEST_F(SMFor777OverrunDM5PlayTest, TheCorrectPlayThroughCompletesTheLevelWithGold) {
    ASSERT_TRUE(Load("correct"));
    std::string blockerVoice, callerVoice;
    bool redirectGone = false;
    ASSERT_TRUE(RunUntil([&] { return !user->chosenExit.empty(); }, 130));
    EXPECT_EQ(user->chosenExit, "3R");
    redirectGone = world.Find("RedirectCollider4R") == nullptr;
    blockerVoice = VoiceOf("Flight Assistant 4R");
    callerVoice = VoiceOf("Flight Assistant 3R");
    EXPECT_EQ(level->currentMaxTime.Year(), 2010);
    EXPECT_TRUE(level->callToHeadTriggered);
    EXPECT_TRUE(level->userAtFrontDoorsTriggered);
    EXPECT_TRUE(user->hadLuggage);  // taking luggage stopped being offered at 4R
    PlayToTheEnd();
    EXPECT_TRUE(redirectGone);
    EXPECT_EQ(blockerVoice, "Sounds/DunmereSounds/LV5/English/FA10");
    EXPECT_EQ(callerVoice, "Sounds/DunmereSounds/LV5/English/FA12");
    EXPECT_FLOAT_EQ(fastestClock, 1.8f);
    EXPECT_TRUE(Fatal().empty());
    EXPECT_TRUE(NonFatal().empty());
    EXPECT_EQ(logger->currentBadge, "Gold");
}

// Each mistake raises its cause once, the death rewinds the clock to the cause's checkpoint,
// and the right presses from that moment of the correct run on still complete the level.
TEST_F(SMFor777OverrunDM5PlayTest, AnOpenBeltInTheInstabilityRewindsToThirtyFourSeconds) {
    ASSERT_TRUE(Load("no_seat_belt"));
    ASSERT_TRUE(RunUntilResumed(60));
    EXPECT_EQ(Fatal(), std::vector<C>{C::NoSeatBelt});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], 34.0, 0.05);
    ASSERT_TRUE(ContinueWith("fasten_now", 0.0));
    ASSERT_TRUE(ContinueWith("correct", 34.0));
    PlayToTheEnd();
    EXPECT_EQ(Fatal(), std::vector<C>{C::NoSeatBelt});
}

TEST_F(SMFor777OverrunDM5PlayTest, NoBraceForTheOverrunRewindsToSeventyEightSeconds) {
    ASSERT_TRUE(Load("no_brace"));
    ASSERT_TRUE(RunUntilResumed(120));
    EXPECT_EQ(Fatal(), std::vector<C>{C::NoBrace});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], 78.0, 0.05);
    // The correct run passed 78 s of level time 11.4 s of its own earlier: the clock ran
    // at 1.8 from 50 to 75 s.
    ASSERT_TRUE(ContinueWith("correct", 78.0 - 11.4));
    PlayToTheEnd();
    EXPECT_EQ(Fatal(), std::vector<C>{C::NoBrace});
}

TEST_F(SMFor777OverrunDM5PlayTest, StayingSeatedIsAdvisedThenBurntAndRewoundOneSecond) {
    ASSERT_TRUE(Load("stays_seated"));
    ASSERT_TRUE(RunUntilResumed(150));
    EXPECT_EQ(Fatal(), std::vector<C>{C::BurstOnSeats});
    EXPECT_EQ(NonFatal(), std::vector<NonFatalErrorCause>{NonFatalErrorCause::WastedTimeOnSeat});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], 119.0, 0.05);  // held at 120 s while seated, then 1 s back
    ASSERT_TRUE(ContinueWith("correct", 92.0));
    PlayToTheEnd();
    EXPECT_EQ(Fatal(), std::vector<C>{C::BurstOnSeats});
}

TEST_F(SMFor777OverrunDM5PlayTest, IdlingOutsideHurtsAndRespawnsBesideTheExitSideAfterTheSlide) {
    ASSERT_TRUE(Load("idle_outside"));
    ASSERT_TRUE(RunUntil([&] { return level->jumpedFromSlide; }, 130));
    ASSERT_TRUE(RunUntilResumed(60));
    EXPECT_EQ(Fatal(), std::vector<C>{C::HurtInUnsafeArea});
    const engine::Transform& place = world.Find("ExternalRespawnPlaceR")->transform();
    EXPECT_LT(engine::Vector3::Distance(user->transform().position(), place.position()), 0.05f);
    EXPECT_NEAR(user->transform().eulerAngles().y, 90.0f, 0.5f);
    ASSERT_TRUE(ContinueWith("away_from_respawn", 0.0));
    PlayToTheEnd(30);
    EXPECT_EQ(Fatal(), std::vector<C>{C::HurtInUnsafeArea});
}
