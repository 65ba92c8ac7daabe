// Level 4, the crash landing (scene "DM04_Survivor"), played headless in 20 ms frames from
// the input scripts under inputs/dm04_survivor: the correct play-through, and for each fatal
// cause the player can make by playing, a mistake that raises it once, shows its death,
// rewinds or undoes it as the level does, and a correct continuation that completes the level.
#include "engine/ui/Text.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/levels/ErrorTexts.h"
#include "tests/e2e/SurvivorFixture.h"

namespace {

class SurvivorPlay : public SurvivorLevel {
protected:
    // Plays the script until the debriefing has been loaded, or for `seconds` of play; notes
    // each fatal error's level time, its tip, and the lowest level time until the resume (the
    // rewind's checkpoint). A script that ends with the way out leaves the wing to `outside`
    // (times from the climb out); `respawn` names the place a rewind is to put the player.
    // The level's objects are read only while its scene lives.
    void Play(const std::string& input, double seconds, const char* outside = "over_the_wing",
              const char* respawn = nullptr) {
        Load(input);
        if (HasFatalFailure()) return;
        if (respawn) respawnAt = world.Find(respawn)->transform().position();
        bool inHand = false, out = false;
        for (int i = 0; i < int(seconds * 50) && !DebriefingShown(); ++i) {
            Step();
            if (!InLevel()) continue;  // the level is being left
            jumped = jumped || level->jumpedFromSlide;
            if (!out && outside && !user->chosenExit.empty() && user->MainBehaviorName() == "Idle") {
                out = true;
                Feed(ShiftedScript(InputText(outside), 0, Now(), Now()), outside);
            }
            if (manager->fatalErrorInHand && !inHand) {
                raisedAt.push_back(level->LevelTime());
                resumedAt.push_back(level->LevelTime());
            }
            if (manager->fatalErrorInHand) {
                resumedAt.back() = std::min(resumedAt.back(), level->LevelTime());
                tips.insert(world.Find("Canvas/MessageTextPanel/GameOverText")->GetComponent<engine::ui::Text>()->text);
            }
            if (inHand && !manager->fatalErrorInHand) resumedFrom.push_back(user->transform().position());
            inHand = manager->fatalErrorInHand;
        }
    }
    // The mistake's one fatal error, its death's tip, and the clock it went back to.
    void ExpectOneDeath(FatalErrorCause cause, double at, double backTo) {
        EXPECT_EQ(FatalCauses(), std::vector<FatalErrorCause>{cause});
        ASSERT_EQ(raisedAt.size(), 1u);
        EXPECT_NEAR(raisedAt[0], at, 0.021);
        EXPECT_NEAR(resumedAt[0], backTo, 0.021);
        EXPECT_TRUE(tips.count(std::string(ErrorTexts::SafetyTip(cause, ErrorTexts::CurrentLanguage())))) << CauseName(cause);
    }
    // Out by the left overwing exit, chosen from the aisle beside it: along the wing to its
    // slide, down it and away to the safe area, the session saved as completed with its badge,
    // and the debriefing loaded.
    void ExpectCompleted(const char* badge) {
        std::vector<std::string> actions = Actions();
        ASSERT_GE(actions.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(actions.end() - 2, actions.end()),
                  (std::vector<std::string>{"ReachAndExitDoorOnWings/LeftOverwing2", "JumpAndSlide/LeftOverwing2"}));
        EXPECT_TRUE(jumped);
        EXPECT_TRUE(DebriefingShown());
        DunmereLogger* session = DunmereLogger::loggerInstance.get();
        ASSERT_TRUE(session);
        EXPECT_TRUE(session->isCompleted);
        EXPECT_EQ(session->levelName, "CrashLanding");
        EXPECT_EQ(session->levelNum, 4);
        EXPECT_EQ(session->currentBadge, badge);
    }

    std::vector<double> raisedAt, resumedAt;
    std::vector<engine::Vector3> resumedFrom;  // where the player stood when each resume gave it back
    engine::Vector3 respawnAt;
    std::set<std::string> tips;
    bool jumped = false;
};

}  // namespace

TEST_F(SurvivorPlay, TheCorrectPlayThroughCompletesTheLevelWithGold) {
    Play("correct", 110, nullptr);
    ExpectNoButtonWhileActing();
    EXPECT_TRUE(FatalCauses().empty());
    EXPECT_TRUE(NonFatalCauses().empty());
    EXPECT_EQ(Actions(), (std::vector<std::string>{"TakeAndWearOxygenMask", "FastenSeatBelt", "Brace", "Unbrace",
                                                   "UnfastenSeatBelt", "StandUp", "StepOnAisle", "BendDown",
                                                   "ReachAndExitDoorOnWings/LeftOverwing2",
                                                   "JumpAndSlide/LeftOverwing2"}));
    ExpectCompleted("Gold");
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
    const char* outside = "over_the_wing";  // on the wing, unless the script goes on there
    const char* respawn = nullptr;          // where the rewind puts the player, if anywhere
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

class SurvivorMistake : public SurvivorPlay, public ::testing::WithParamInterface<Mistake> {};

TEST_P(SurvivorMistake, RaisesItsCauseOnceAndTheLevelIsStillCompleted) {
    const Mistake& m = GetParam();
    engine::Settings::SetInt("UseSubtitles", 1);
    Play(m.input, m.seconds, m.outside, m.respawn);
    ExpectOneDeath(m.cause, m.at, m.backTo);
    if (m.respawn) {
        ASSERT_EQ(resumedFrom.size(), 1u);
        EXPECT_LT(engine::Vector3::Distance(resumedFrom[0], respawnAt), 0.05f) << m.respawn;
    }
    std::vector<NonFatalErrorCause> nonFatals = NonFatalCauses();
    nonFatals.resize(std::min(nonFatals.size(), m.nonFatalsFirst.size()));
    EXPECT_EQ(nonFatals, m.nonFatalsFirst);
    ExpectCompleted("None");  // a fatal error leaves no badge
}

using NF = NonFatalErrorCause;
INSTANTIATE_TEST_SUITE_P(
    Level4, SurvivorMistake,
    ::testing::Values(
        // No mask when the masks drop: back to 24 s, after they dropped.
        Mistake{"NoOxygenMask", "no_oxygen_mask", 130, FatalErrorCause::NoOxygenMask, 33.02, 24.0, {}},
        Mistake{"NoSeatBelt", "no_seat_belt", 130, FatalErrorCause::NoSeatBelt, 44.02, 40.0, {}},
        // The crash comes again after the rewind to 48 s.
        Mistake{"NoBrace", "no_brace", 130, FatalErrorCause::NoBrace, 56.02, 48.0, {}},
        // Seated after the impact reaching for a life vest: the remark, the advice, the fire.
        Mistake{"BurstOnSeats", "burst_on_seats", 145, FatalErrorCause::BurstOnSeats, 65.0, 64.0,
                {NF::LifeVestNoWater, NF::WastedTimeOnSeat}},
        Mistake{"KeepLuggage", "keep_luggage", 130, FatalErrorCause::KeepLuggage, 75.0, 65.0, {NF::TakenLuggage}},
        // Nothing is undone after a death in the smoke: the clock stays.
        Mistake{"InsideSmoke", "inside_smoke", 130, FatalErrorCause::InsideSmoke, 75.0, 75.0, {}},
        Mistake{"LongInsideSmoke", "long_inside_smoke", 130, FatalErrorCause::LongInsideSmoke, 73.98, 65.0, {}},
        // Towards the fire at the front: a second back, beside the first left overwing exit.
        // Forcing the right overwing exit open onto the fire, from its seat row: a second back,
        // then on the aisle beside it facing it.
        // The player's side step waits a random moment, so the raise moves with the draws
        // the crowd makes before it (the rear doors' queues among them).
        Mistake{"FireDoor", "fire_door", 125, FatalErrorCause::FireDoor, 80.24, 79.24, {}},
        Mistake{"BurstOnAisle", "burst_on_aisle", 125, FatalErrorCause::BurstOnAisle, 77.36, 76.36, {}},
        // Out on the wing, on forward off its leading edge before any jump: back on the wing
        // at its respawn place, the clock unchanged; from there along the wing to its slide.
        Mistake{"FallFromWings", "fall_from_wings", 130, FatalErrorCause::FallFromWings, 89.0, 89.0, {}, nullptr,
                "WingRespawnPlace"},
        // Down the slide, then back under the wing towards the engine: on the ground clear of
        // the aircraft, the clock unchanged; from there away to the safe area.
        Mistake{"HurtInUnsafeArea", "hurt_under_the_wing", 130, FatalErrorCause::HurtInUnsafeArea, 100.82, 100.82,
                {}, nullptr, "ExternalRespawnPlace"}),
    [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });
