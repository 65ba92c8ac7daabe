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

// A burn on the aisle rewinds 7 s, or 1 s at the wing exits; a death in the smoke or with the
// bag undoes nothing of the clock. Each mistake, then the continuation from where the player
// stands after the resume.
TEST_F(SMFor777OverrunDM5PlayTest, WalkingBackIntoTheFireBurnsAndRewindsSevenSeconds) {
    ASSERT_TRUE(Load("back_to_fire"));
    ASSERT_TRUE(RunUntilResumed(130));
    EXPECT_EQ(Fatal(), std::vector<C>{C::BurstOnAisle});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], raisedAt[0] - 7.0, 0.05);
    EXPECT_LT(level->currentMaxTime.Year(), 2010);
    ASSERT_TRUE(ContinueWith("after_fire", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(Fatal(), std::vector<C>{C::BurstOnAisle});
}

TEST_F(SMFor777OverrunDM5PlayTest, StandingUprightInTheSmokeSuffocatesWithoutARewind) {
    ASSERT_TRUE(Load("into_smoke"));
    ASSERT_TRUE(RunUntilResumed(130));
    EXPECT_EQ(Fatal(), std::vector<C>{C::InsideSmoke});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], raisedAt[0], 0.05);
    EXPECT_EQ(level->smokeTimer, 0.0f);
    ASSERT_TRUE(ContinueWith("after_smoke", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(Fatal(), std::vector<C>{C::InsideSmoke});
}

TEST_F(SMFor777OverrunDM5PlayTest, KeepingTheBagIsAdvisedThenFatalAndPutsThePlayerOnTheAisleWithout) {
    ASSERT_TRUE(Load("luggage_kept"));
    ASSERT_TRUE(RunUntilResumed(130));
    EXPECT_EQ(Fatal(), std::vector<C>{C::KeepLuggage});
    EXPECT_EQ(NonFatal(), std::vector<NonFatalErrorCause>{NonFatalErrorCause::TakenLuggage});
    EXPECT_NEAR(resumedAt[0], raisedAt[0], 0.05);
    EXPECT_FALSE(user->hasLuggage);
    EXPECT_FALSE(level->luggageAdviceTriggered);
    EXPECT_TRUE(world.Find("LuggageOnShelf")->activeSelf());
    EXPECT_LT(engine::Vector3::Distance(user->transform().position(), world.Find("AisleRespawnPlace")->transform().position()),
              0.05f);
    ASSERT_TRUE(ContinueWith("after_luggage", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(Fatal(), std::vector<C>{C::KeepLuggage});
}

TEST_F(SMFor777OverrunDM5PlayTest, LingeringPastTheWingExitsBurnsAndRewindsSevenSecondsOnceTheyWereReached) {
    ASSERT_TRUE(Load("beyond_wing_exits"));
    ASSERT_TRUE(RunUntil([&] { return level->goingTowardsFrontTimer > 0.0f; }, 120));
    EXPECT_EQ(VoiceOf("Flight Assistant 3R"), "Sounds/DunmereSounds/LV5/English/FA11");
    ASSERT_TRUE(RunUntilResumed(30));
    EXPECT_EQ(Fatal(), std::vector<C>{C::BurstOnAisle});
    EXPECT_EQ(level->currentMaxTime.Year(), 2010);
    // The earlier of 7 s back and 15:31:28 (169 s in).
    EXPECT_NEAR(resumedAt[0], std::min(raisedAt[0] - 7.0, 169.0), 0.05);
    ASSERT_TRUE(ContinueWith("back_to_doors3", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(Fatal(), std::vector<C>{C::BurstOnAisle});
}

// Level 1 has no overwing exit, so no road of play stands the player on a wing before a
// jump: the test puts the player there, out of the cabin, as a wing exit would.
TEST_F(SMFor777OverrunDM5PlayTest, OnAWingBeforeAnyJumpFallsOnceAndLandsBelowTheExit) {
    ASSERT_TRUE(Load("correct"));
    ASSERT_TRUE(RunUntil([&] { return !user->chosenExit.empty() && user->CurrentLeafName() == "Idle"; }, 140));
    level->jumpedFromSlide = false;
    user->transform().SetPosition({8.5f, -1.0f, 3.0f});  // inside the zone over the right wing
    ASSERT_TRUE(RunUntilResumed(30));
    EXPECT_EQ(Fatal(), std::vector<C>{C::FallFromWings});
    const engine::Transform* below = world.Find("3R")->transform().FindDirectChild("OutsideRespawnPlace");
    EXPECT_LT(engine::Vector3::Distance(user->transform().position(), below->position()), 0.05f);
    EXPECT_EQ(level->unsafeAreaTime, 0.0f);
    ASSERT_TRUE(ContinueWith("away_from_respawn", 0.0));
    PlayToTheEnd(40);
    EXPECT_EQ(Fatal(), std::vector<C>{C::FallFromWings});
}
