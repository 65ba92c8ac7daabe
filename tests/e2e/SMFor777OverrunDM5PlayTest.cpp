// Level 1, the runway overrun, played headless from scripted input in 20 ms frames: the
// correct play-through, and for each fatal cause a mistake that raises it once, its death
// and checkpoint, and a continuation that still completes the level.
#include "tests/e2e/Overrun777Play.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/effects/Fire.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/ShakeCamera.h"
#include "game/effects/Smoke.h"
#include "game/interface/SubtitleManager.h"
#include "game/levels/ErrorTexts.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"

namespace {

using C = FatalErrorCause;

class SMFor777OverrunDM5PlayTest : public Overrun777Play {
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
    // The clock runs up to 1.8 between 50 and 75 s and back to 1 at 0.5 a second.
    ASSERT_TRUE(RunUntil([&] { return level->LevelTime() > 75.0; }, 80));
    EXPECT_GT(level->simulationClockSpeed, 1.75f);
    EXPECT_LT(level->simulationClockSpeed, 1.8f);
    ASSERT_TRUE(RunUntil([&] { return level->simulationClockSpeed == 1.0f; }, 3));
    EXPECT_NEAR(level->LevelTime(), 75.0 + 1.4 * 1.6, 0.1);
    // The overrun shakes the cabin; the stop ends it.
    ASSERT_TRUE(RunUntil([&] { return level->LevelTime() > 93.0; }, 30));
    EXPECT_FLOAT_EQ(ShakeCamera::instance->Intensity(), SMFor777OverrunDM5::kImpactShake);
    ASSERT_TRUE(RunUntil([&] { return level->afterImpactSettingsTriggered; }, 30));
    EXPECT_FLOAT_EQ(ShakeCamera::instance->Intensity(), 0.0f);
    EXPECT_TRUE(PassengerPersonalizationManager::globalEnableHurt);
    EXPECT_FALSE(world.Find("Engine_L"));
    EXPECT_TRUE(world.Find("AfterImpact_Engine_L"));
    std::string blockerVoice, callerVoice;
    bool redirectGone = false;
    engine::GameObject* playerBlocker = world.Find("PlayerBlockerNear4RS");
    ASSERT_TRUE(playerBlocker);
    ASSERT_TRUE(RunUntil([&] { return !user->chosenExit.empty(); }, 130));
    EXPECT_EQ(user->chosenExit, "3R");
    redirectGone = world.Find("RedirectCollider4R") == nullptr;
    blockerVoice = VoiceOf("Flight Assistant 4R");
    callerVoice = VoiceOf("Flight Assistant 3R");
    EXPECT_EQ(level->currentMaxTime.Year(), 2010);
    EXPECT_TRUE(level->callToHeadTriggered);
    EXPECT_TRUE(level->userAtFrontDoorsTriggered);
    EXPECT_TRUE(user->hadLuggage);  // taking luggage stopped being offered at 4R
    EXPECT_FALSE(world.Find("Flight Assistant 4R")->GetComponent<engine::AudioSource>()->loop());  // left behind
    EXPECT_FALSE(world.Find("Flight Assistant 4R")->GetComponent<CrewMember>()->lookAtUser);
    // The fire from the tail has caught the seated passengers of the last rows.
    int burnt = 0;
    for (auto& handle : level->passengers)
        if (Passenger* p = handle.get(); p && p != user && p->currentLeafBehavior &&
                                         p->currentLeafBehavior->HealthCondition == Schemas::HealthConditionType::Dead)
            ++burnt;
    EXPECT_GT(burnt, 0);
    // Out of the cabin: the far detail, and the blocker by 4R gone.
    Step();
    EXPECT_TRUE(level->postExitEventsTriggered);
    EXPECT_FLOAT_EQ(level->noAnimDistance, 70.0f);
    EXPECT_FALSE(playerBlocker->activeSelf());
    // Of the cabin's sound sources only the one by the wing exit, within 5 m, is left.
    const engine::Transform& sounds = world.Find("CabinSounds")->transform();
    ASSERT_EQ(sounds.childCount(), 1);
    EXPECT_EQ(sounds.GetChild(0)->gameObject().name(), "CabinSound4");
    // A fully developed pair puts out every cabin fire and smoke behind it.
    ASSERT_TRUE(level->cabinFire[8] && level->cabinFire[9] && level->cabinSmoke[6] && level->cabinSmoke[7]);
    level->cabinFire[8]->slowActivation = level->cabinFire[9]->slowActivation = 1.0f;
    level->cabinSmoke[6]->slowActivation = level->cabinSmoke[7]->slowActivation = 1.0f;
    Step(2);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(bool(level->cabinFire[std::size_t(k)]), k >= 8) << "CabinFire" << k + 1;
    for (int k = 0; k < 12; ++k) EXPECT_EQ(bool(level->cabinSmoke[std::size_t(k)]), k >= 6) << "CabinSmoke" << k + 1;
    // Out of 3R onto the wing, aft along it and down the slide at its trailing edge.
    ASSERT_TRUE(RunUntil([&] { return level->jumpedFromSlide; }, 20));
    ASSERT_GE(leaves.size(), 2u);
    EXPECT_EQ(leaves.end()[-2], "Idle/");
    EXPECT_EQ(leaves.end()[-1], "JumpAndSlide/3R");
    EXPECT_NE(std::find(leaves.begin(), leaves.end(), "ExitFLDoorOnWings/3R"), leaves.end());
    const engine::Transform* slidePlace = world.Find("3R")->transform().FindDirectChild("SlidePlace");
    EXPECT_LT(engine::Vector3::Distance(leafStartedAt.back(), slidePlace->position()), 1.5f);
    // The first of the rear left block have gone the same way from 3L, and the first of the front
    // block down the slide of 1L: on the ground on the left.
    const float ground = world.Find("TerrainAttachedObjects")->transform().position().y;
    for (const char* exit : {"1L", "3L"}) {
        int down = 0;
        for (auto& handle : level->passengers)
            if (Passenger* p = handle.get(); p && p->chosenExit == exit && p->transform().position().x < -6.0f &&
                                             std::abs(p->transform().position().y - ground) < 0.1f)
                ++down;
        EXPECT_GE(down, 3) << exit;
    }
    // The jump was offered on the wing; while it and every other action ran, the bar showed
    // no button.
    EXPECT_TRUE(buttonsDuring["Idle/"].count("跳跃"));
    ExpectNoButtonWhileActing();
    PlayToTheEnd();
    EXPECT_TRUE(redirectGone);
    EXPECT_EQ(blockerVoice, "Sounds/DunmereSounds/LV5/English/FA10");
    EXPECT_EQ(callerVoice, "Sounds/DunmereSounds/LV5/English/FA12");
    EXPECT_FLOAT_EQ(fastestClock, 1.8f);
    EXPECT_TRUE(FatalCauses().empty());
    EXPECT_TRUE(NonFatalCauses().empty());
    EXPECT_EQ(logger->currentBadge, "Gold");
}

// In the non-fearful mode the overrun shakes the cabin gently and the hurt looks stay off.
TEST_F(SMFor777OverrunDM5PlayTest, TheGentleModeShakesLessAndHurtsNobody) {
    PassengerPersonalizationManager::globalEnableHurt = false;  // a process-wide switch
    ASSERT_TRUE(Load("correct"));
    level->isNonFearful = true;
    ASSERT_TRUE(RunUntil([&] { return level->LevelTime() > 93.0; }, 90));
    EXPECT_FLOAT_EQ(ShakeCamera::instance->Intensity(), SMFor777OverrunDM5::kGentleImpactShake);
    ASSERT_TRUE(RunUntil([&] { return level->afterImpactSettingsTriggered; }, 30));
    EXPECT_FALSE(PassengerPersonalizationManager::globalEnableHurt);
    EXPECT_TRUE(FatalCauses().empty());
}

// The exit-blocking cue reaches only a crew member that blocks the exit already: one sent
// elsewhere before the player comes is left alone, and the level goes on.
TEST_F(SMFor777OverrunDM5PlayTest, TheRearExitCueSkipsACrewMemberWhoIsNotBlockingIt) {
    ASSERT_TRUE(Load("correct"));
    ASSERT_TRUE(RunUntil([&] { return level->LevelTime() > 105.0; }, 100));
    auto* blocker = world.Find("Flight Assistant 4R")->GetComponent<CrewMember>();
    auto idle = std::make_shared<Schemas::PersonBehaviorType>();
    idle->Name = "Idle";
    blocker->SetTrackBehavior(idle);
    bool spoke = false;
    ASSERT_TRUE(RunUntil([&] {
        spoke = spoke || blocker->lookAtUser || !VoiceOf("Flight Assistant 4R").empty();
        return level->currentMaxTime.Year() == 2010;
    }, 40));
    EXPECT_FALSE(spoke);
    EXPECT_EQ(world.Find("RedirectCollider4R"), nullptr);
    PlayToTheEnd();
    EXPECT_TRUE(FatalCauses().empty());
}

// Each mistake raises its cause once, the death rewinds the clock to the cause's checkpoint,
// and the right presses from that moment of the correct run on still complete the level.
TEST_F(SMFor777OverrunDM5PlayTest, AnOpenBeltInTheInstabilityRewindsToThirtyFourSeconds) {
    ASSERT_TRUE(Load("no_seat_belt"));
    ASSERT_TRUE(RunThroughDeath(60));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::NoSeatBelt});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], 34.0, 0.05);
    ASSERT_TRUE(ContinueWith("fasten_now", 0.0));
    ASSERT_TRUE(ContinueWith("correct", 34.0));
    PlayToTheEnd();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::NoSeatBelt});
}

TEST_F(SMFor777OverrunDM5PlayTest, NoBraceForTheOverrunRewindsToSeventyEightSeconds) {
    ASSERT_TRUE(Load("no_brace"));
    ASSERT_TRUE(RunThroughDeath(120));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::NoBrace});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], 78.0, 0.05);
    // The correct run passed 78 s of level time 11.4 s of its own earlier: the clock ran
    // at 1.8 from 50 to 75 s.
    ASSERT_TRUE(ContinueWith("correct", 78.0 - 11.4));
    PlayToTheEnd();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::NoBrace});
}

TEST_F(SMFor777OverrunDM5PlayTest, StayingSeatedIsAdvisedThenBurntAndRewoundOneSecond) {
    ASSERT_TRUE(Load("stays_seated", true));
    ASSERT_TRUE(RunUntil([&] { return level->LevelTime() > 108.0; }, 120));
    const double from = engine::Time::timeAsDouble();
    ASSERT_TRUE(RunUntil([&] { return !NonFatalCauses().empty(); }, 20));
    EXPECT_EQ(SubtitleManager::subtitleManagerInstance->shownText(), "不要停下！转到最近的可用出口！");
    ASSERT_TRUE(RunThroughDeath(150));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnSeats});
    EXPECT_EQ(NonFatalCauses(), std::vector<NonFatalErrorCause>{NonFatalErrorCause::WastedTimeOnSeat});
    // Advised after 15 s of sitting still, burnt after 25 s (the clock is held meanwhile).
    EXPECT_NEAR(nonFatalAtWorld[0] - from, 15.0, 0.05);
    EXPECT_NEAR(fatalAtWorld[0] - from, 25.0, 0.05);
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], 119.0, 0.05);  // held at 120 s while seated, then 1 s back
    ASSERT_TRUE(ContinueWith("correct", 92.0));
    PlayToTheEnd();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnSeats});
}

// 40 s of standing idle outside hurt; the player comes back beside the aircraft on the side
// of its exit after a jump, or on the wing outside its door without one.
namespace {

struct IdleOutside {
    const char* input;
    bool jumped;
    const char* respawn;  // the place, or the exit whose "OutsideRespawnPlace" it is
    const char* continuation;
};

void PrintTo(const IdleOutside& c, std::ostream* os) { *os << c.input; }

class SMFor777OverrunDM5IdleOutsideTest : public SMFor777OverrunDM5PlayTest,
                                          public ::testing::WithParamInterface<IdleOutside> {};

}  // namespace

TEST_P(SMFor777OverrunDM5IdleOutsideTest, HurtsAndRespawnsWhereTheLevelPutsThePlayer) {
    const IdleOutside& c = GetParam();
    ASSERT_TRUE(Load(c.input));
    ASSERT_TRUE(RunUntil([&] { return !user->chosenExit.empty() && user->CurrentLeafName() == "Idle"; }, 130));
    ASSERT_TRUE(RunThroughDeath(60));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::HurtInUnsafeArea});
    EXPECT_EQ(level->jumpedFromSlide, c.jumped);
    const engine::Transform* place = &world.Find(c.respawn)->transform();
    if (!c.jumped) place = place->FindDirectChild("OutsideRespawnPlace");
    EXPECT_LT(engine::Vector3::Distance(user->transform().position(), place->position()), 0.05f);
    EXPECT_NEAR(user->transform().eulerAngles().y, 90.0f, 0.5f);
    ASSERT_TRUE(ContinueWith(c.continuation, 0.0));
    PlayToTheEnd(40);
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::HurtInUnsafeArea});
}

INSTANTIATE_TEST_SUITE_P(Level1, SMFor777OverrunDM5IdleOutsideTest,
                         ::testing::Values(IdleOutside{"idle_outside", true, "ExternalRespawnPlaceR", "away_from_respawn"},
                                           IdleOutside{"idle_on_the_wing", false, "3R", "from_the_wing_respawn"}),
                         [](const auto& info) { return std::string(info.param.input); });

// A burn on the aisle rewinds 7 s, or 1 s at the wing exits; a death in the smoke or with the
// bag undoes nothing of the clock. Each mistake, then the continuation from where the player
// stands after the resume.
TEST_F(SMFor777OverrunDM5PlayTest, WalkingBackIntoTheFireBurnsAndRewindsSevenSeconds) {
    ASSERT_TRUE(Load("back_to_fire"));
    ASSERT_TRUE(RunThroughDeath(130));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnAisle});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], raisedAt[0] - 7.0, 0.05);
    EXPECT_LT(level->currentMaxTime.Year(), 2010);
    ASSERT_TRUE(ContinueWith("after_fire", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnAisle});
}

TEST_F(SMFor777OverrunDM5PlayTest, StandingUprightInTheSmokeSuffocatesWithoutARewind) {
    ASSERT_TRUE(Load("into_smoke"));
    ASSERT_TRUE(RunThroughDeath(130));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::InsideSmoke});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], raisedAt[0], 0.05);
    EXPECT_EQ(level->smokeTimer, 0.0f);
    ASSERT_TRUE(ContinueWith("after_smoke", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::InsideSmoke});
}

TEST_F(SMFor777OverrunDM5PlayTest, KeepingTheBagIsAdvisedThenFatalAndPutsThePlayerOnTheAisleWithout) {
    ASSERT_TRUE(Load("luggage_kept"));
    ASSERT_TRUE(RunThroughDeath(130));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::KeepLuggage});
    EXPECT_EQ(NonFatalCauses(), std::vector<NonFatalErrorCause>{NonFatalErrorCause::TakenLuggage});
    EXPECT_NEAR(resumedAt[0], raisedAt[0], 0.05);
    EXPECT_FALSE(user->hasLuggage);
    EXPECT_FALSE(level->luggageAdviceTriggered);
    EXPECT_TRUE(world.Find("LuggageOnShelf")->activeSelf());
    EXPECT_LT(engine::Vector3::Distance(user->transform().position(), world.Find("AisleRespawnPlace")->transform().position()),
              0.05f);
    ASSERT_TRUE(ContinueWith("after_luggage", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::KeepLuggage});
}

TEST_F(SMFor777OverrunDM5PlayTest, LingeringPastTheWingExitsBurnsAndRewindsSevenSecondsOnceTheyWereReached) {
    ASSERT_TRUE(Load("beyond_wing_exits"));
    ASSERT_TRUE(RunUntil([&] { return level->goingTowardsFrontTimer > 0.0f; }, 120));
    EXPECT_EQ(VoiceOf("Flight Assistant 3R"), "Sounds/DunmereSounds/LV5/English/FA11");
    ASSERT_TRUE(RunThroughDeath(30));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnAisle});
    EXPECT_EQ(level->currentMaxTime.Year(), 2010);
    // The earlier of 7 s back and 15:31:28 (169 s in).
    EXPECT_NEAR(resumedAt[0], std::min(raisedAt[0] - 7.0, 169.0), 0.05);
    ASSERT_TRUE(ContinueWith("back_to_doors3", 0.0));
    PlayToTheEnd();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnAisle});
}

// Out of 3R onto the wing and straight on outboard, off the way aft to the slide, before any
// jump: one fall, its death, the clock unchanged, and the player back on the wing outside the
// door, from where it walks to the slide and down.
TEST_F(SMFor777OverrunDM5PlayTest, WalkingOffTheWayOverTheWingFallsOnceAndLandsOutsideTheDoor) {
    ASSERT_TRUE(Load("fall_from_wings", true));
    ASSERT_TRUE(RunUntil([&] { return manager->fatalErrorInHand; }, 130));
    EXPECT_EQ(user->chosenExit, "3R");
    EXPECT_FALSE(level->jumpedFromSlide);
    const engine::ui::Text* message =
        world.Find("Canvas/MessageTextPanel/GameOverText")->GetComponent<engine::ui::Text>();
    const std::string tip(ErrorTexts::SafetyTip(C::FallFromWings, ErrorTexts::CurrentLanguage()));
    ASSERT_TRUE(RunUntil([&] { return message->text == tip; }, 10));
    ASSERT_TRUE(RunUntil([&] { return !manager->fatalErrorInHand; }, 30));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::FallFromWings});
    ASSERT_EQ(resumedAt.size(), 1u);
    EXPECT_NEAR(resumedAt[0], raisedAt[0], 0.05);
    const engine::Transform* outside = world.Find("3R")->transform().FindDirectChild("OutsideRespawnPlace");
    EXPECT_LT(engine::Vector3::Distance(user->transform().position(), outside->position()), 0.05f);
    EXPECT_EQ(level->unsafeAreaTime, 0.0f);
    ASSERT_TRUE(ContinueWith("from_the_wing_respawn", 0.0));
    PlayToTheEnd(40);
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::FallFromWings});
    EXPECT_NE(std::find(leaves.begin(), leaves.end(), "JumpAndSlide/3R"), leaves.end());
}
