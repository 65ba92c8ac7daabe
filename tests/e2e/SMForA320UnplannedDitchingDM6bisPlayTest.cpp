// Level 2, the ditching of an A320 (scene "DM02_UnplannedDitching_A320"), played headless in
// 20 ms frames from the input scripts under tests/e2e/inputs/dm02_unplannedditching_a320: the
// correct run, and for every fatal cause of the level a mistake, its death and its rewind or
// undo, then the correct run on out of the cabin onto the raft at door 1L.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/QualitySettings.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Door.h"
#include "game/common/Utils.h"
#include "game/effects/DrownEffect.h"
#include "game/effects/ExplosionManager.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/effects/TalkingHuman.h"
#include "game/levels/SMForA320UnplannedDitchingDM6bis.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "tests/e2e/LevelPlay.h"

namespace {

using Level = SMForA320UnplannedDitchingDM6bis;
using Phase = Level::DM6OptimizationPhase;
using F = FatalErrorCause;
using N = NonFatalErrorCause;

class DitchingPlay : public LevelPlay<Level> {
protected:
    DitchingPlay() : LevelPlay(2, "DM02_UnplannedDitching_A320", "dm02_unplannedditching_a320") {}

    bool Dying() const { return manager->fatalErrorInHand; }
    bool InZone(Aisle::AisleName name) const {
        for (auto& zone : user->currentAisles)
            if (zone && zone->aisleName == name) return true;
        return false;
    }
    Passenger* Named(const std::string& name) const {
        for (auto& p : level->passengers)
            if (p && p->gameObject().name() == name) return p.get();
        return nullptr;
    }
    engine::Vector3 At(const std::string& path) const { return world.Find(path)->transform().position(); }
    // The fatal error in hand plays out and the controls come back; the level time when it
    // was raised and when it resumed.
    std::pair<double, double> Resume() {
        const double raised = level->LevelTime();
        while (Dying()) Step();
        EXPECT_TRUE(controls->interactionEnabled);
        EXPECT_FLOAT_EQ(level->simulationClockSpeed, 1.0f);
        return {raised, level->LevelTime()};
    }
    // Where every run ends: the vest inflated beside door 1L with the crew's cues given, out
    // onto the raft and seated there; the level saves a completed session with the badge,
    // fades out and loads the debriefing. `fatal` are the errors the run made on its way.
    void ExpectTheLevelCompleted(double worldTime, std::vector<F> fatal, const std::string& badge) {
        ASSERT_TRUE(RunUntilTime([&] { return user->hasInflatedLiveVest; }, worldTime)) << "at " << Now();
        EXPECT_TRUE(InZone(Aisle::AisleName::Doors1));
        EXPECT_LE(Utils::FloorDistance(user->transform().position(), At("1L")), Level::kInflateDistance);
        EXPECT_TRUE(level->callToHeadTriggered);
        EXPECT_TRUE(level->userAtFrontDoorsTriggered);
        EXPECT_EQ(level->currentOptimizationPhase, Phase::AtDoors1);
        EXPECT_TRUE(controls->mustShowInflate);
        ASSERT_TRUE(RunUntilTime([&] { return user->scenarioCompleted; }, worldTime + 12)) << "at " << Now();
        EXPECT_EQ(user->chosenExit, "1L");
        EXPECT_TRUE(user->isSeated);
        EXPECT_EQ(level->currentOptimizationPhase, Phase::AfterExit);
        EXPECT_FALSE(Dying());
        DunmereLogger* session = logger;
        ASSERT_TRUE(RunUntil([&] { return DebriefingShown(); }, 3));
        EXPECT_TRUE(session->isCompleted);
        EXPECT_EQ(session->currentBadge, badge);
        EXPECT_EQ(FatalCauses(), fatal);
    }
};

}  // namespace

// The whole level, clean: the explosion and the bar at 20 s, the slow
// motion, the lights and hurt looks after the ditching, the detail phases as the view opens,
// the water turning the crowd to the overwing exits, the crew's cues at the head, the raft.
TEST_F(DitchingPlay, TheCorrectRunLeavesByTheRaftWithGold) {
    Load("correct.input");
    EXPECT_EQ(logger->levelName, "WaterLanding");
    EXPECT_EQ(logger->levelNum, 2);
    for (const char* name : {"Passenger nearby", "Passenger redirect"}) {
        Passenger* p = Named(name);
        ASSERT_TRUE(p) << name;
        EXPECT_TRUE(p->gameObject().GetComponent<TalkingHumanPassenger>()) << name;
        EXPECT_FLOAT_EQ(p->gameObject().GetComponent<engine::AudioSource>()->maxDistance(), 15.0f) << name;
    }
    EXPECT_EQ(level->nearbyPassenger.get(), Named("Passenger nearby"));
    EXPECT_EQ(level->redirectPassenger.get(), Named("Passenger redirect"));
    EXPECT_EQ(level->currentOptimizationPhase, Phase::DuringFlight);
    EXPECT_FLOAT_EQ(level->noAnimDistance, 3.0f);

    StepTo(19.99);
    EXPECT_FALSE(level->explosionTriggered);
    EXPECT_FALSE(controls->showGUI);
    StepTo(20.05);
    EXPECT_TRUE(level->explosionTriggered);
    EXPECT_TRUE(ExplosionManager::instance->activated);
    EXPECT_TRUE(controls->showGUI);
    StepTo(46);
    EXPECT_FLOAT_EQ(level->simulationClockSpeed, Level::kSlowMotion);
    EXPECT_NEAR(level->LevelTime(), 45.33, 0.05);
    StepTo(61);
    EXPECT_FLOAT_EQ(level->simulationClockSpeed, 1.0f);
    StepTo(70);
    EXPECT_TRUE(user->isBracing);
    StepTo(85);  // level time 75.7: after the ditching
    EXPECT_TRUE(PassengerPersonalizationManager::globalEnableHurt);
    EXPECT_FALSE(ExplosionManager::instance->activated);  // stopped from 63 s
    EXPECT_EQ(level->currentOptimizationPhase, Phase::DuringFlight);
    StepTo(91);  // level time 81.7
    EXPECT_EQ(level->currentOptimizationPhase, Phase::AfterImpact);
    EXPECT_FLOAT_EQ(level->noAnimDistance, 12.0f);
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 1.5f);

    // The vest on: the nearby passenger leaves for the blocked door 2L.
    ASSERT_TRUE(RunUntilTime([&] { return user->hasLifeVest; }, 96));
    Step();
    EXPECT_EQ(level->nearbyPassenger->MainBehaviorName(), "ExitPlane_CheckCartsAfterReachingExit");
    EXPECT_EQ(level->nearbyPassenger->MainBehaviorTarget(), "2L");

    // Into the aisle, where the water meets the player: the crowd turns to the overwing exits.
    ASSERT_TRUE(RunUntilTime([&] { return level->waterActivationTriggered; }, 101));
    EXPECT_TRUE(user->currentSeat == nullptr);
    EXPECT_EQ(level->redirectPassenger->MainBehaviorName(), "ExitPlane_StopAtExit");
    EXPECT_EQ(level->redirectPassenger->MainBehaviorTarget(), "RightOverwing2");
    EXPECT_TRUE(world.Find("RedirectCollider2R")->GetComponent<engine::CapsuleCollider>()->isTrigger);
    Step();
    EXPECT_FLOAT_EQ(level->noAnimDistance, 15.0f);
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().lodBias, 1.7f);
    int left = 0, right = 0;
    for (auto& p : level->passengers) {
        const std::string target = p ? p->MainBehaviorTarget() : "";
        left += target.rfind("LeftOverwing", 0) == 0;
        right += target.rfind("RightOverwing", 0) == 0;
    }
    EXPECT_GT(left, 3);  // the first three to the first exit, the others to the second
    EXPECT_GT(right, 3);

    // Past the overwing exits the crew call everyone to the head.
    ASSERT_TRUE(RunUntilTime([&] { return level->callToHeadTriggered; }, 110));
    EXPECT_GT(user->transform().position().z, At("RightOverwing1").z);
    CrewMember* fa1 = nullptr;
    for (auto& c : level->crew)
        if (c && c->gameObject().name() == "Flight Assistant 1") fa1 = c.get();
    ASSERT_TRUE(fa1);
    EXPECT_TRUE(fa1->lookAtUser);
    EXPECT_EQ(fa1->MainBehaviorName(), "DunmereManageFlowOnExit");
    auto* voice = fa1->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_TRUE(voice && voice->clip());
    EXPECT_EQ(voice->clip()->path(), "Sounds/DunmereSounds/LV6/English/FA13");
    Step();
    EXPECT_EQ(level->currentOptimizationPhase, Phase::AfterCallToHead);
    ASSERT_TRUE(RunUntilTime([&] { return level->userAtFrontDoorsTriggered; }, 112));
    EXPECT_EQ(voice->clip()->path(), "Sounds/DunmereSounds/LV6/English/FA14");
    ExpectTheLevelCompleted(125, {}, "Gold");
    EXPECT_TRUE(NonFatalCauses().empty());
    ExpectNoButtonWhileActing();
}

TEST_F(DitchingPlay, AnOpenBeltInTheSlowMotionRewindsToFortySeconds) {
    Load("no_seat_belt.input");
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 47));
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::NoSeatBelt});
    auto [raised, resumed] = Resume();
    EXPECT_GT(raised, 45.0);
    EXPECT_LT(raised, 45.05);
    EXPECT_NEAR(resumed, 40.0, 0.03);
    // The slow motion comes again; the explosion does not.
    StepTo(Now() + 5.5);
    EXPECT_FLOAT_EQ(level->simulationClockSpeed, Level::kSlowMotion);
    EXPECT_TRUE(user->hasSeatBeltFastened);
    EXPECT_TRUE(level->explosionTriggered);
    ExpectTheLevelCompleted(150, {F::NoSeatBelt}, "None");
}

TEST_F(DitchingPlay, NoBraceAtTheDitchingRewindsToFiftyEightSeconds) {
    Load("no_brace.input");
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 81));
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::NoBrace});
    auto [raised, resumed] = Resume();
    EXPECT_GT(raised, 70.0);
    EXPECT_LT(raised, 70.05);
    EXPECT_NEAR(resumed, 58.0, 0.03);
    ExpectTheLevelCompleted(150, {F::NoBrace}, "None");
}

// Up without the vest: the nearby passenger looks at the player and nags once, and after
// 10 s the player is back on the seat with the clock where it was.
TEST_F(DitchingPlay, StandingWithoutTheVestIsNaggedThenSeatedAgain) {
    Load("no_take_life_vest.input");
    Passenger* nearby = level->nearbyPassenger.get();
    ASSERT_TRUE(RunUntilTime([&] { return !NonFatalCauses().empty(); }, 95));
    const double nagged = Now();
    EXPECT_EQ(NonFatalCauses(), std::vector<N>{N::StandNoVest});
    EXPECT_TRUE(nearby->lookAtUser);
    auto* voice = nearby->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_TRUE(voice->clip());
    EXPECT_EQ(voice->clip()->path(), "Sounds/DunmereSounds/LV6/English/NP7");
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 105));
    EXPECT_NEAR(Now() - nagged, 10.0, 0.05);
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::NoTakeLifeVest});
    EXPECT_FALSE(nearby->lookAtUser);
    auto [raised, resumed] = Resume();
    EXPECT_NEAR(resumed, raised, 0.03);
    EXPECT_TRUE(user->isSeated);
    EXPECT_EQ(user->currentSeat, user->initialSeat);
    EXPECT_EQ(NonFatalCauses(), std::vector<N>{N::StandNoVest});
    ExpectTheLevelCompleted(150, {F::NoTakeLifeVest}, "None");
}

TEST_F(DitchingPlay, InflatingInTheSeatRowIsUndone) {
    Load("early_inflate.input");
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 100));
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::EarlyInflateLiveVest});
    EXPECT_GT(Utils::FloorDistance(user->transform().position(), At("1L")), Level::kInflateDistance);
    auto [raised, resumed] = Resume();
    EXPECT_NEAR(resumed, raised, 0.03);
    EXPECT_FALSE(user->hasInflatedLiveVest);
    EXPECT_TRUE(user->hasLifeVest);
    ExpectTheLevelCompleted(150, {F::EarlyInflateLiveVest}, "None");
}

// The vest on and nothing more: the wasted time is logged (without a word) at 10 s and the
// player drowns at 20 s; the water goes down again and the clock stays.
TEST_F(DitchingPlay, SittingIdleWithTheVestDrowns) {
    Load("drown_on_seats.input");
    ASSERT_TRUE(RunUntilTime([&] { return user->hasLifeVest; }, 96));
    const double vestOn = Now();
    ASSERT_TRUE(RunUntilTime([&] { return !NonFatalCauses().empty(); }, 110));
    EXPECT_NEAR(Now() - vestOn, 10.0, 0.1);
    EXPECT_EQ(NonFatalCauses(), std::vector<N>{N::WastedTimeOnSeat});
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 120));
    EXPECT_NEAR(Now() - vestOn, 20.0, 0.1);
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::DrownOnSeats});
    StepTo(Now() + 3);
    EXPECT_TRUE(DrownEffect::instance->activated);
    auto [raised, resumed] = Resume();
    EXPECT_NEAR(resumed, raised, 0.03);
    EXPECT_FALSE(DrownEffect::instance->activated);
    ExpectTheLevelCompleted(170, {F::DrownOnSeats}, "None");
}

TEST_F(DitchingPlay, StandingStillInTheAisleDrowns) {
    Load("drown_on_aisle.input");
    ASSERT_TRUE(RunUntilTime([&] { return user->currentSeat == nullptr; }, 102));
    const double still = Now();
    ASSERT_TRUE(RunUntilTime([&] { return !NonFatalCauses().empty(); }, 115));
    EXPECT_NEAR(Now() - still, 10.0, 0.1);
    EXPECT_EQ(NonFatalCauses(), std::vector<N>{N::WastedTimeOnAisle});
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 125));
    EXPECT_NEAR(Now() - still, 20.0, 0.1);
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::DrownOnAisle});
    auto [raised, resumed] = Resume();
    EXPECT_NEAR(resumed, raised, 0.03);
    ExpectTheLevelCompleted(170, {F::DrownOnAisle}, "None");
}

// The bag from the bin: the advice and its record at once, KeepLuggage 7 s later, and the
// player in the aisle without it while the bag lies in its bin again; then to the front doors.
TEST_F(DitchingPlay, KeepingTheBagIsFatalAfterSevenSeconds) {
    Load("keep_luggage.input");
    ASSERT_TRUE(RunUntilTime([&] { return user->hasLuggage; }, 106));
    const double taken = Now();
    Step();
    EXPECT_EQ(NonFatalCauses(), std::vector<N>{N::TakenLuggage});
    auto* twoD = world.Find("2DSoundEvent")->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(twoD->clip());
    EXPECT_EQ(twoD->clip()->path(), "Sounds/DunmereSounds/LV6/English/GP10");
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 115));
    EXPECT_NEAR(Now() - taken, 7.0, 0.05);
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::KeepLuggage});
    auto [raised, resumed] = Resume();
    EXPECT_NEAR(resumed, raised, 0.03);
    EXPECT_FALSE(user->hasLuggage);
    EXPECT_FALSE(user->hadLuggage);
    EXPECT_LT(Utils::FloorDistance(user->transform().position(), At("AisleRespawnPlace")), 0.05f);
    EXPECT_TRUE(world.Find("LuggageOnShelf"));
    EXPECT_FALSE(level->luggageAdviceTriggered);
    ExpectTheLevelCompleted(150, {F::KeepLuggage}, "None");
    EXPECT_EQ(NonFatalCauses(), std::vector<N>{N::TakenLuggage});
}

// Door 2R opened onto the water: the door closes, the player stands inside it, and the same
// press does not kill again once the controls are back; then to the front doors.
TEST_F(DitchingPlay, OpeningTheFloodedRearDoorIsUndoneOnce) {
    Load("water_door.input");
    ASSERT_TRUE(RunUntilTime([&] { return Dying(); }, 113));
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::WaterDoor});
    EXPECT_EQ(manager->openedDoor.get(), world.Find("2R")->GetComponent<Door>());
    auto [raised, resumed] = Resume();
    EXPECT_NEAR(resumed, raised, 0.03);
    EXPECT_LT(Utils::FloorDistance(user->transform().position(), At("2R/InsideRespawnPlace")), 0.05f);
    EXPECT_FALSE(world.Find("2R")->GetComponent<Door>()->open);
    ExpectTheLevelCompleted(165, {F::WaterDoor}, "None");
}

// Out of door 1L onto the raft without an inflated vest: nothing within 2 m of the door's x,
// fatal beyond (the raft gives the player no walk of his own, so the test puts the body
// there); the player is put back just outside the door, where the rule holds no longer, and
// goes on to inflate the vest and take a raft seat.
TEST_F(DitchingPlay, LeavingWithoutAnInflatedVestIsFatalTwoMetresOut) {
    Load("no_life_vest.input");
    ASSERT_TRUE(RunUntilTime([&] { return !user->chosenExit.empty() && user->CurrentLeafName() == "Idle"; }, 125));
    EXPECT_EQ(user->chosenExit, "1L");
    EXPECT_FALSE(user->hasInflatedLiveVest);
    const engine::Vector3 door = At("1L");
    EXPECT_LT(std::abs(user->transform().position().x - door.x), Level::kOutsideWithoutVest);
    Step(25);
    EXPECT_TRUE(FatalCauses().empty());
    user->transform().SetPosition({door.x - 2.1f, 0, door.z});
    Step();
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::NoLifeVest});
    auto [raised, resumed] = Resume();
    EXPECT_NEAR(resumed, raised, 0.03);
    EXPECT_LT(Utils::FloorDistance(user->transform().position(), At("1L/OutsideRespawnPlace")), 0.05f);
    ASSERT_TRUE(RunUntilTime([&] { return user->scenarioCompleted; }, 150)) << "at " << Now();
    EXPECT_TRUE(user->hasInflatedLiveVest);
    DunmereLogger* session = logger;
    Step(100);
    EXPECT_TRUE(session->isCompleted);
    EXPECT_EQ(session->currentBadge, "None");
    EXPECT_EQ(FatalCauses(), std::vector<F>{F::NoLifeVest});
}
