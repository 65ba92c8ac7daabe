// Level 6, "DM06_CabinSmoke", headless in 20 ms frames: the scene and scenario as shipped, the
// player driven by the input scripts under inputs/dm06_cabinsmoke (or, for a rule's edge,
// by setting the player's state directly).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/RedirectCollider.h"
#include "game/common/Utils.h"
#include "game/effects/ShakeCamera.h"
#include "game/interface/SubtitleManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/animation/Animator.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/Airplane.h"
#include "game/levels/ErrorTexts.h"
#include "game/levels/SMForERJ145CabinSmoke.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/QuorvinBehavior.h"
#include "tests/e2e/LevelPlay.h"

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

class CabinSmokePlay : public LevelPlay<SMForERJ145CabinSmoke> {
protected:
    CabinSmokePlay() : LevelPlay(6, "DM06_CabinSmoke", "dm06_cabinsmoke", 20000) {}

    // Adds an input script whose times count from now (the resume of a rewound level), or,
    // with `from`, the lines of a whole-level script from that time on, shifted by the time
    // the deaths so far have cost.
    void Continue(const std::string& input, std::optional<double> from = std::nullopt) {
        std::ifstream file(InputPath(input));
        ASSERT_TRUE(file) << input;
        const double shift = from ? Now() - level->LevelTime() : Now();
        std::string line, text;
        while (std::getline(file, line)) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            std::string rest;
            std::getline(words, rest);
            auto shifted = [&](double t) { return std::to_string(t + shift); };
            if (first == "at") {
                double t = 0;
                words.clear();
                std::istringstream r(rest);
                r >> t;
                std::getline(r, rest);
                if (from && t < *from) continue;
                text += "at " + shifted(t) + rest + "\n";
            } else if (auto dash = first.find('-'); dash != std::string::npos && !first.empty() && first[0] != '#') {
                double a = std::stod(first.substr(0, dash)), b = std::stod(first.substr(dash + 1));
                if (from && a < *from) continue;
                text += shifted(a) + "-" + shifted(b) + rest + "\n";
            }
        }
        ASSERT_TRUE(Feed(text, input));
    }
    // Steps until the first fatal record or `seconds` of world time; returns its world time.
    double RunToFatal(double seconds = 200) {
        std::size_t before = FatalCauses().size();
        const double end = Now() + seconds;
        while (FatalCauses().size() == before && Now() < end) Step();
        return Now();
    }
    // Runs on until the player sets out for an overwing exit; true when it did.
    bool LeavesByTheWings(double seconds = 40) {
        const double end = Now() + seconds;
        while (Now() < end) {
            Step();
            if (QuorvinBehavior* b = user->mainBehavior.get(); b && b->behaviorName == "ReachAndExitDoorOnWings") return true;
        }
        return false;
    }
    // Runs on until the level ends: the safe area reached, the play saved and the debriefing
    // asked for. The level's scene goes with that frame; only the logger stays.
    bool CompletesTheLevel(double seconds = 40) {
        const double end = Now() + seconds;
        while (Now() < end && !DebriefingAsked()) {
            if (user->scenarioCompleted && !completedAt) completedAt = level->LevelTime();
            Step();
        }
        return DebriefingAsked();
    }
    // Runs on to the end of the level: saved as completed after just these deaths, so with no badge.
    void ExpectCompletedAfter(const std::vector<FatalErrorCause>& deaths, double seconds = 40) {
        EXPECT_TRUE(CompletesTheLevel(seconds));
        EXPECT_EQ(FatalCauses(), deaths);
        EXPECT_TRUE(logger->isCompleted);
        EXPECT_EQ(logger->currentBadge, "None");
    }
    // Out over the left wing as in the correct run, the input leads the player into `zone`:
    // that cause once, its death shown, and the clock where it stopped (the level's rewind
    // leaves it); returns once the level has resumed.
    void DiesOutside(const char* input, FatalErrorCause cause, const char* zone) {
        onTheWing = nullptr;
        Load(input);
        RunToFatal();
        const double raised = level->LevelTime();
        EXPECT_EQ(user->chosenExit, "LeftOverwing1");
        EXPECT_EQ(FatalCauses(), std::vector<FatalErrorCause>{cause});
        EXPECT_TRUE(world.Find(zone)->GetComponent<RedirectCollider>()->userIsIn);
        ASSERT_TRUE(RunUntil([&] { return manager->visualizeMessage; }, 15)) << "the death is shown";
        Step();  // the message is drawn in the frame after
        EXPECT_EQ(world.Find("Canvas/MessageTextPanel/GameOverText")->GetComponent<engine::ui::Text>()->text,
                  ErrorTexts::SafetyTip(cause, ErrorTexts::CurrentLanguage()));
        RunUntilResumed();
        EXPECT_NEAR(level->LevelTime(), raised, 0.03);
    }
    void Teleport(engine::Vector3 at) {
        user->transform().SetPosition(at);
        Step(2);  // the trigger zones notice it in the next physics step
    }

    std::optional<double> completedAt;  // level time
    // What the player does once it has climbed out by an overwing exit (times from then),
    // unless its scripts go on there.
    const char* onTheWing = "over_the_wing";

private:
    void EachFrame() override {
        leaving = leaving || user->MainBehaviorName() == "ReachAndExitDoorOnWings";
        if (onTheWing && leaving && !out && !user->chosenExit.empty() && user->MainBehaviorName() == "Idle") {
            out = true;
            ASSERT_TRUE(Feed(ShiftedScript(InputText(onTheWing), 0, Now(), Now()), onTheWing));
        }
    }
    bool leaving = false, out = false;
};

}  // namespace


using C = FatalErrorCause;

// Belt, mask, out of the row after the landing, low through the smoke to the wing doors, out
// over the left wing, down at its jump place and away: no error of any kind, the play saved
// as completed with the gold badge and the debriefing next.
TEST_F(CabinSmokePlay, TheCorrectRunLeavesOverTheWingAndEndsWithGold) {
    onTheWing = nullptr;
    Load("correct.input");
    RunTo(4.99);
    EXPECT_FALSE(controls->showGUI);
    RunTo(5.0);
    EXPECT_TRUE(controls->showGUI);
    RunTo(24.99);
    EXPECT_FALSE(level->masksTriggered);
    RunTo(25.0);
    EXPECT_TRUE(level->masksTriggered);
    RunTo(70.0);
    EXPECT_FLOAT_EQ(ShakeCamera::instance->Intensity(), SMForERJ145CabinSmoke::kLandingShake);
    RunTo(75.1);
    EXPECT_TRUE(level->afterImpactSettingsTriggered);
    EXPECT_FLOAT_EQ(level->noAnimDistance, 18.0f);
    EXPECT_FLOAT_EQ(ShakeCamera::instance->Intensity(), 0.0f);
    ASSERT_TRUE(LeavesByTheWings(30));
    EXPECT_TRUE(level->userAtWingDoorsTriggered);
    EXPECT_TRUE(level->preWingDoorCollider->gameObject().activeSelf());
    EXPECT_EQ(user->mainBehavior->target, "LeftOverwing1");
    EXPECT_TRUE(FatalCauses().empty());
    EXPECT_TRUE(NonFatalCauses().empty());

    // Out through the hatch, over the wing to its jump place, down and away to safety.
    bool onTheWingBeforeTheJump = false;
    for (int i = 0; i < 2500 && !user->scenarioCompleted; ++i) {
        Step();
        if (!user->chosenExit.empty() && !level->jumpedFromWing) onTheWingBeforeTheJump = true;
    }
    ASSERT_TRUE(user->scenarioCompleted);
    EXPECT_TRUE(onTheWingBeforeTheJump);
    EXPECT_EQ(user->chosenExit, "LeftOverwing1");
    EXPECT_TRUE(level->jumpedFromWing);
    ExpectNoButtonWhileActing();
    EXPECT_TRUE(level->postExitEventsTriggered);
    EXPECT_FALSE(world.Find("CabinSmoke1"));
    EXPECT_TRUE(world.Find("TerrainAttachedObjects/SafeAreas/SafeArea1")->GetComponent<RedirectCollider>()->userIsIn);
    ASSERT_TRUE(CompletesTheLevel(3));
    EXPECT_TRUE(FatalCauses().empty());
    EXPECT_TRUE(NonFatalCauses().empty());
    EXPECT_TRUE(logger->isCompleted);
    EXPECT_EQ(logger->currentBadge, "Gold");
    EXPECT_LE(logger->playSeconds, 130.0f) << "inside the level's time limit";
}

// A posture missed in flight: its cause once, raised in the first frame past `at`, the clock
// back to `backTo`; then the continuations from the resume (a whole-level script from a
// time of its own), and the player leaves over the wing.
namespace {

struct Rewind {
    const char* name;
    const char* input;
    C cause;
    double at, backTo;
    std::vector<std::pair<const char*, std::optional<double>>> then;
};

void PrintTo(const Rewind& r, std::ostream* os) { *os << r.name; }

class CabinSmokeRewind : public CabinSmokePlay, public ::testing::WithParamInterface<Rewind> {};

}  // namespace

TEST_P(CabinSmokeRewind, RaisesItsCauseOnceRewindsAndTheLevelIsStillCompleted) {
    const Rewind& r = GetParam();
    onTheWing = nullptr;  // the run goes on by the correct one
    Load(r.input);
    RunToFatal();
    EXPECT_EQ(FatalCauses(), std::vector<C>{r.cause});
    EXPECT_GT(level->LevelTime(), r.at);
    EXPECT_LT(level->LevelTime(), r.at + 0.03);
    RunUntilResumed();
    EXPECT_NEAR(level->LevelTime(), r.backTo, 0.021);
    for (auto& [input, from] : r.then) Continue(input, from);
    EXPECT_TRUE(LeavesByTheWings(120));
    ExpectCompletedAfter({r.cause});
}

INSTANTIATE_TEST_SUITE_P(
    Level6, CabinSmokeRewind,
    ::testing::Values(
        // No mask after 33 s: back to 23 s; the mask then taken in time.
        Rewind{"AHangingMaskRewindsToTwentyThreeSeconds", "no_mask.input", C::NoOxygenMask, 33.0, 23.0,
               {{"correct.input", 26.0}}},
        // The belt open as the landing starts: back to 39 s, belted at once.
        Rewind{"AnOpenBeltAtTheLandingRewindsToThirtyNineSeconds", "no_belt.input", C::NoSeatBeltLanding, 65.0, 39.0,
               {{"belt_now.input", std::nullopt}, {"correct.input", 76.0}}}),
    [](const ::testing::TestParamInfo<Rewind>& info) { return std::string(info.param.name); });

// Neither mask nor belt in the landing window: the oxygen rule comes first and the landing
// rule's call in the same frame is dropped.
TEST_F(CabinSmokePlay, MaskAndBeltMissingTogetherGiveOneRecord) {
    Load("no_belt.input");
    RunTo(64.95);
    user->oxygenMask = {};
    RunToFatal(1);
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::NoOxygenMask});
    Step(100);
    EXPECT_EQ(FatalCauses().size(), 1u);
}

// Still in the initial seat 84 s in: BurstOnSeats; the rewind seats the player in the free
// seat on its left, body and all, and the level goes on from there.
TEST_F(CabinSmokePlay, StayingInTheSeatBurnsAndTheRewindMovesToTheLeftSeat) {
    Load("late_seat.input");
    RunToFatal();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnSeats});
    EXPECT_GT(level->LevelTime(), 84.0);
    EXPECT_LT(level->LevelTime(), 84.03);
    RunUntilResumed();
    ASSERT_TRUE(user->currentSeat);
    EXPECT_EQ(user->currentSeat->row, 4);
    EXPECT_EQ(user->currentSeat->column, Schemas::SeatColumnType::B);
    EXPECT_TRUE(user->initialSeat->free);
    EXPECT_NEAR(user->transform().position().x, world.Find("B04")->transform().position().x, 1e-4);
    Continue("after_left_seat.input");
    EXPECT_TRUE(LeavesByTheWings(60));
    ExpectCompletedAfter({C::BurstOnSeats});
}

// The bag taken from the bin above the seat: the advice at once, KeepLuggage 5 s later; the
// rewind to 78 s leaves the player in the aisle beside the row.
TEST_F(CabinSmokePlay, HoldingOnToTheBagGivesKeepLuggage) {
    Load("luggage.input");
    for (int i = 0; i < 10000 && NonFatalCauses().empty(); ++i) Step();
    auto advice = Records<DunmereNonFatalErrorLogEventType>();
    ASSERT_EQ(advice.size(), 1u);
    EXPECT_EQ(advice[0]->errorCause, NonFatalErrorCause::TakenLuggage);
    const double advised = Now();
    RunToFatal();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::KeepLuggage});
    EXPECT_NEAR(Now() - advised, 5.0, 0.03);
    RunUntilResumed();
    EXPECT_NEAR(level->LevelTime(), 78.0, 0.021);
    EXPECT_NEAR(user->transform().position().z, world.Find("C04")->transform().position().z, 0.01);
    EXPECT_NEAR(user->transform().position().x, world.Find("AisleRespawnPlace")->transform().position().x, 0.01);
    EXPECT_FALSE(user->hasLuggage);
    Continue("facing_rear.input");
    EXPECT_TRUE(LeavesByTheWings(60));
    ExpectCompletedAfter({C::KeepLuggage});
}

// Upright in the smoke beside the row for more than 8 s: InsideSmoke, nothing undone; low
// from there on, the player gets out.
TEST_F(CabinSmokePlay, StandingUprightInTheSmokeGivesInsideSmoke) {
    Load("upright_in_smoke.input");
    RunTo(94.0);
    ASSERT_FALSE(user->currentSeat);
    ASSERT_TRUE(level->InSmoke(user->transform().position()));
    const double out = Now();
    while (level->smokeTimer == 0.0f && Now() < out + 5) Step();
    const double from = Now() - 0.02;
    RunToFatal(20);
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::InsideSmoke});
    EXPECT_NEAR(Now() - from, 8.0, 0.03);
    const engine::Vector3 at = user->transform().position();
    RunUntilResumed();
    EXPECT_NEAR((user->transform().position() - at).magnitude(), 0.0f, 0.05f);
    Continue("from_aisle.input");
    EXPECT_TRUE(LeavesByTheWings(60));
    ExpectCompletedAfter({C::InsideSmoke});
}

// On past the wing doors towards the rear: BurstOnAisle once beyond z -1.8 in the zone behind
// the doors, and the rewind puts the player back at the doors.
TEST_F(CabinSmokePlay, WalkingOnPastTheWingDoorsGivesBurstOnAisle) {
    Load("past_the_wings.input");
    RunToFatal();
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::BurstOnAisle});
    EXPECT_LT(user->transform().position().z, SMForERJ145CabinSmoke::kWingDoorsMinZ);
    RunUntilResumed();
    const engine::Vector3 respawn = world.Find("DoorAisleRespawnPlace")->transform().position();
    EXPECT_NEAR((user->transform().position() - respawn).magnitude(), 0.0f, 0.05f);
    Continue("at_wing_doors.input");
    EXPECT_TRUE(LeavesByTheWings(30));
    ExpectCompletedAfter({C::BurstOnAisle});
}

// Out on the wing (the exit passage begun): the post-exit clean-up once; a wrong place on the
// wing before a jump gives FallFromWingsWrongPlace; after a jump an unsafe area gives
// HurtInUnsafeArea, and so do 40 s of idling.
TEST_F(CabinSmokePlay, OutsideTheWrongPlacesAndIdlingAreFatal) {
    Load("late_seat.input");
    RunTo(80.0);
    user->AssignSeat(nullptr);
    user->chosenExit = "LeftOverwing1";
    const engine::Vector3 outside = world.Find("LeftOverwing1/OutsideRespawnPlace")->transform().position();
    Teleport(outside);
    EXPECT_TRUE(level->postExitEventsTriggered);
    for (const char* gone : {"CabinSmoke1", "CabinSmoke2", "CabinSmoke3"}) EXPECT_FALSE(world.Find(gone)) << gone;
    EXPECT_NEAR((world.Find("CabinSmoke4")->transform().position() - engine::Vector3(0, 0.8f, 1.24f)).magnitude(), 0.0f, 1e-4f);
    EXPECT_TRUE(world.Find("PassengerTriggeredAudioSources/Aisles/Doors1"));  // far, but an aisle zone
    EXPECT_FALSE(world.Find("PassengerTriggeredAudioSources/SeatBlocks/SeatBlockLeft01"));
    EXPECT_FLOAT_EQ(level->noAnimDistance, 70.0f);
    EXPECT_TRUE(FatalCauses().empty());

    Teleport(world.Find("WingZones/WingColliderLeft")->transform().position() + engine::Vector3(0, -0.9f, 0));
    EXPECT_EQ(FatalCauses(), std::vector<C>{C::FallFromWingsWrongPlace});
    RunUntilResumed();

    level->jumpedFromWing = true;
    Teleport(world.Find("UnsafeAreaLeftEngine")->transform().position() + engine::Vector3(0, -0.9f, 0));
    EXPECT_EQ(FatalCauses(), (std::vector<C>{C::FallFromWingsWrongPlace, C::HurtInUnsafeArea}));
    RunUntilResumed();

    ASSERT_TRUE(Contains(user->CurrentLeafName(), "Idle"));
    const double idle = Now();
    RunToFatal(45);
    EXPECT_EQ(FatalCauses().back(), C::HurtInUnsafeArea);
    EXPECT_EQ(FatalCauses().size(), 3u);
    EXPECT_NEAR(Now() - idle, 40.0, 0.05);
}

// The clock's caps by the player's stage, each later one first moving the clock to the old cap.
TEST_F(CabinSmokePlay, TheClockWaitsAtTheCapOfThePlayersStage) {
    Load("late_seat.input");
    RunTo(80.0);
    auto at = [](int h, int m, int s) { return *engine::DateTime::FromParts(2015, 1, 1, h, m, s); };
    EXPECT_EQ(level->currentMaxTime, at(15, 0, 54));
    user->AssignSeat(user->plane->FindSeat(3, Schemas::SeatColumnType::C));
    Step();
    EXPECT_EQ(level->currentMaxTime, at(15, 0, 59));
    EXPECT_GE(level->currentTime, at(15, 0, 54));  // jumped to the old cap
    user->AssignSeat(nullptr);
    Step();
    EXPECT_EQ(level->currentMaxTime, at(15, 1, 4));
    struct Case {
        float yaw;
        int cap;  // seconds after 15:01:00
    };
    for (Case c : {Case{139, 4}, Case{221, 4}, Case{141, 14}, Case{219, 14}}) {
        user->transform().SetEulerAngles({0, c.yaw, 0});
        Step();
        EXPECT_EQ(level->currentMaxTime, at(15, 1, c.cap)) << c.yaw;
    }
    level->myPassengerActivation2Collider->wasTriggeredByUser = true;
    Step();
    EXPECT_EQ(level->currentMaxTime, at(15, 1, 24));
    Step(2000);
    EXPECT_EQ(level->currentTime, at(15, 1, 24));
    user->chosenExit = "RightOverwing1";
    Step();
    EXPECT_EQ(level->currentMaxTime, at(15, 30, 0));
}

// In the stretch of aisle by the overwing exits the offers follow the player's heading: along
// the cabin both exits, left first; facing a side only that side's exit.
TEST_F(CabinSmokePlay, TheOverwingExitsOfferedFollowTheHeading) {
    Load("correct.input");
    while (Now() < 90.6) Step();  // standing at the wing doors
    struct Case {
        float yaw;
        std::vector<std::string> exits;
    };
    const std::vector<std::string> both{"LeftOverwing1", "RightOverwing1"}, left{"LeftOverwing1"}, right{"RightOverwing1"};
    for (const Case& c : {Case{0, both}, Case{20, both}, Case{60, right}, Case{120, right}, Case{170, both},
                          Case{190, both}, Case{240, left}, Case{300, left}, Case{345, both}}) {
        user->transform().SetEulerAngles({0, c.yaw, 0});
        Step(2);
        std::vector<std::string> offered;
        for (auto& b : user->avaiableBehaviors)
            if (b->Name == "ReachAndExitDoorOnWings") offered.push_back(b->Target.value_or(""));
        EXPECT_EQ(offered, c.exits) << c.yaw;
    }
    // Away from the exits nothing is left over to offer.
    Teleport(world.Find("AisleRespawnPlace")->transform().position());
    for (auto& b : user->avaiableBehaviors) EXPECT_NE(b->Name, "ReachAndExitDoorOnWings");
    EXPECT_TRUE(user->behaviorsToAdd.empty());
}

// Near the front the crew member of door 1L calls the player back through her exit-blocking
// behaviour; leaving the zone stops the call.
TEST_F(CabinSmokePlay, TheFlightAssistantWarnsAPlayerAtTheFront) {
    engine::Settings::SetInt("UseSubtitles", 1);
    Load("late_seat.input");
    RunTo(76.0);
    CrewMember* fa = level->flightAssistant.get();
    ASSERT_TRUE(fa);
    user->AssignSeat(nullptr);
    Teleport({-0.2f, 0.0f, 9.6f});
    ASSERT_TRUE(level->myHeadCollider->userIsIn);
    ASSERT_TRUE(level->headTriggered);
    auto* voice = fa->gameObject().GetComponent<engine::AudioSource>();
    ASSERT_TRUE(voice && voice->clip());
    EXPECT_EQ(voice->clip()->path(), "Sounds/DunmereSounds/LV_CabinFumes/English/FA01");
    EXPECT_TRUE(voice->loop());
    EXPECT_TRUE(fa->lookAtUser);
    EXPECT_EQ(SubtitleManager::subtitleManagerInstance->shownText(), "烟雾从前面冒出来！\n起飞！从机翼上退出！");
    Teleport({-0.2f, 0.0f, 6.0f});
    EXPECT_FALSE(level->headTriggered);
    EXPECT_FALSE(voice->loop());
    EXPECT_FALSE(fa->lookAtUser);
}

// On the wing before any jump, back towards the wing root: FallFromWingsWrongPlace once, and
// the player is back beside the hatch; out along the wing to the jump place, down and away.
TEST_F(CabinSmokePlay, WalkingToTheWingRootGivesFallFromWingsWrongPlace) {
    DiesOutside("wing_root.input", C::FallFromWingsWrongPlace, "WingZones/WingColliderLeft");
    EXPECT_FALSE(level->jumpedFromWing);
    const engine::Vector3 back = world.Find("LeftOverwing1/OutsideRespawnPlace")->transform().position();
    EXPECT_NEAR((user->transform().position() - back).magnitude(), 0.0f, 0.05f);
    Continue("wing_jump_and_away.input");
    for (int i = 0; i < 1000 && !level->jumpedFromWing; ++i) Step();
    EXPECT_EQ(user->CurrentLeafName(), "JumpDown");
    ExpectCompletedAfter({C::FallFromWingsWrongPlace}, 30);
}

// Down off the wing, then back under it towards the engine: HurtInUnsafeArea once, and the
// player is put on the ground at the left's outside respawn place, facing away; from there to
// the safe area.
TEST_F(CabinSmokePlay, WalkingUnderTheWingAfterTheJumpGivesHurtInUnsafeArea) {
    DiesOutside("wing_jump_to_engine.input", C::HurtInUnsafeArea, "UnsafeAreaLeftEngine");
    EXPECT_TRUE(level->jumpedFromWing);
    const engine::Transform& place = world.Find("ExternalRespawnPlaceL")->transform();
    EXPECT_NEAR((user->transform().position() - place.position()).magnitude(), 0.0f, 0.05f);
    EXPECT_NEAR(Utils::Heading(user->transform().rotation()), Utils::Heading(place.rotation()), 0.5f);
    Continue("away_from_the_aircraft.input");
    ExpectCompletedAfter({C::HurtInUnsafeArea}, 20);
}
