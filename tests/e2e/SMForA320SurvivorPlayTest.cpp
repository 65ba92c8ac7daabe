// Level 4, the crash landing (scene "DM04_Survivor"), played headless in 20 ms frames from
// the input scripts under inputs/dm04_survivor: the correct play-through, and for each fatal
// cause the player can make by playing, a mistake that raises it once, shows its death,
// rewinds or undoes it as the level does, and a correct continuation to the way out.
#include "engine/ui/Text.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/levels/ErrorTexts.h"
#include "tests/e2e/SurvivorFixture.h"

namespace {

class SurvivorPlay : public SurvivorLevel {
protected:
    // Plays the script for `seconds` of play; notes each fatal error's tip, its level time
    // and the lowest level time until the resume (the rewind's checkpoint).
    void Play(const std::string& input, double seconds) {
        Load(input);
        if (HasFatalFailure()) return;
        bool inHand = false;
        for (int i = 0; i < int(seconds * 50); ++i) {
            Step();
            if (manager->fatalErrorInHand && !inHand) {
                raisedAt.push_back(level->LevelTime());
                resumedAt.push_back(level->LevelTime());
            }
            if (manager->fatalErrorInHand) {
                resumedAt.back() = std::min(resumedAt.back(), level->LevelTime());
                tips.insert(world.Find("Canvas/MessageTextPanel/GameOverText")->GetComponent<engine::ui::Text>()->text);
            }
            inHand = manager->fatalErrorInHand;
        }
    }
    // The mistake's one fatal error, its death's tip, and the clock it went back to.
    void ExpectOneDeath(FatalErrorCause cause, double at, double backTo) {
        EXPECT_EQ(Fatals(), std::vector<FatalErrorCause>{cause});
        ASSERT_EQ(raisedAt.size(), 1u);
        EXPECT_NEAR(raisedAt[0], at, 0.021);
        EXPECT_NEAR(resumedAt[0], backTo, 0.021);
        EXPECT_TRUE(tips.count(std::string(ErrorTexts::SafetyTip(cause, ErrorTexts::CurrentLanguage())))) << CauseName(cause);
        EXPECT_FALSE(manager->fatalErrorInHand);
        EXPECT_EQ(level->simulationClockSpeed, 1.0f);
    }
    // The way out: the left overwing exit chosen from the aisle beside it, the player through
    // the empty exit row to the hatch; the clock released by the zone beside the exits.
    void ExpectAtTheWayOut() {
        std::vector<std::string> actions = Actions();
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.back(), "ReachAndExitDoorOnWings/LeftOverwing2");
        EXPECT_TRUE(level->nearWingsCTHCollider->wasTriggeredByUser);
        EXPECT_GT(level->currentMaxTime, *engine::DateTime::FromParts(2014, 6, 1, 23, 0, 0));
        ASSERT_TRUE(user->currentSeat);
        EXPECT_EQ(user->currentSeat->row, 11);
        const engine::Vector3 at = user->transform().position();
        EXPECT_LT(at.x, -1.3f);
        EXPECT_NEAR(at.z, 2.17f, 0.1f);
        EXPECT_FALSE(user->hasLuggage);
    }

    std::vector<double> raisedAt, resumedAt;
    std::set<std::string> tips;
};

}  // namespace

TEST_F(SurvivorPlay, TheCorrectPlayThroughReachesTheWayOutWithoutAnError) {
    Play("correct", 80);
    EXPECT_TRUE(Fatals().empty());
    EXPECT_TRUE(NonFatals().empty());
    EXPECT_EQ(Actions(), (std::vector<std::string>{"TakeAndWearOxygenMask", "FastenSeatBelt", "Brace", "Unbrace",
                                                   "UnfastenSeatBelt", "StandUp", "StepOnAisle", "BendDown",
                                                   "ReachAndExitDoorOnWings/LeftOverwing2"}));
    ExpectAtTheWayOut();
    EXPECT_TRUE(level->explosionTriggered && level->brokenWindowTriggered && level->a320CrashTriggered);
    EXPECT_TRUE(level->afterImpactSettingsTriggered);
}

// One mistake: its script, how long it plays, the fatal error it raises (at what level
// time), the checkpoint the clock goes back to, and the advice and remarks it draws first.
struct Mistake {
    const char* name;
    const char* input;
    double seconds;
    FatalErrorCause cause;
    double at, backTo;
    std::vector<NonFatalErrorCause> nonFatalsFirst;
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

class SurvivorMistake : public SurvivorPlay, public ::testing::WithParamInterface<Mistake> {};

TEST_P(SurvivorMistake, RaisesItsCauseOnceAndTheLevelGoesOnToTheWayOut) {
    const Mistake& m = GetParam();
    engine::Settings::SetInt("UseSubtitles", 1);
    Play(m.input, m.seconds);
    ExpectOneDeath(m.cause, m.at, m.backTo);
    std::vector<NonFatalErrorCause> nonFatals = NonFatals();
    nonFatals.resize(std::min(nonFatals.size(), m.nonFatalsFirst.size()));
    EXPECT_EQ(nonFatals, m.nonFatalsFirst);
    ExpectAtTheWayOut();
}

using NF = NonFatalErrorCause;
INSTANTIATE_TEST_SUITE_P(
    Level4, SurvivorMistake,
    ::testing::Values(
        // No mask when the masks drop: back to 24 s, after they dropped.
        Mistake{"NoOxygenMask", "no_oxygen_mask", 100, FatalErrorCause::NoOxygenMask, 33.02, 24.0, {}},
        Mistake{"NoSeatBelt", "no_seat_belt", 98, FatalErrorCause::NoSeatBelt, 44.02, 40.0, {}},
        // The crash comes again after the rewind to 48 s.
        Mistake{"NoBrace", "no_brace", 101, FatalErrorCause::NoBrace, 56.02, 48.0, {}},
        // Seated after the impact reaching for a life vest: the remark, the advice, the fire.
        Mistake{"BurstOnSeats", "burst_on_seats", 117, FatalErrorCause::BurstOnSeats, 65.0, 64.0,
                {NF::LifeVestNoWater, NF::WastedTimeOnSeat}},
        Mistake{"KeepLuggage", "keep_luggage", 102, FatalErrorCause::KeepLuggage, 75.0, 65.0, {NF::TakenLuggage}},
        // Nothing is undone after a death in the smoke: the clock stays.
        Mistake{"InsideSmoke", "inside_smoke", 102, FatalErrorCause::InsideSmoke, 75.0, 75.0, {}},
        Mistake{"LongInsideSmoke", "long_inside_smoke", 102, FatalErrorCause::LongInsideSmoke, 73.98, 65.0, {}},
        // Towards the fire at the front: a second back, beside the first left overwing exit.
        Mistake{"BurstOnAisle", "burst_on_aisle", 93, FatalErrorCause::BurstOnAisle, 77.36, 76.36, {}}),
    [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });
