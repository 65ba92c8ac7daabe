/*
 * Pins down when things happen in an animator: on which frame a transition starts, advances and
 * ends, when exit times and conditions are weighed, and what Play, CrossFade and damped floats do
 * to state time. Most tests set parameters in or between frames of 0.02 s, step the world a
 * counted number of frames and read the state back, so the frame counts carry the meaning. Others
 * drive the parameter store directly against a simple reference, or capture the log to count
 * warnings for bad names, layers and files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimatorParameters.h"
#include "engine/core/Log.h"
#include "tests/engine/animation/AnimatorFixture.h"

namespace engine::testing {
namespace {

TEST_F(AnimatorTest, ATriggerSetInUpdateIsInTransitionOnTheNextFrame) {
    Frame([&] { animator->SetTrigger("Wave"); });
    // Assertions inside a callback that never runs would pass unnoticed, so the flag proves that
    // the probe was called.
    bool checked = false;
    Frame([&] {
        checked = true;
        ASSERT_TRUE(animator->IsInTransition(0));
        // The current state during a transition is its source.
        EXPECT_TRUE(Current().IsName("Locomotion.Idle"));
        EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Wave"));
        AnimatorTransitionInfo t = animator->GetAnimatorTransitionInfo(0);
        EXPECT_EQ(t.name(), "Idle -> Wave");
        EXPECT_TRUE(t.IsName("Locomotion.Idle -> Wave"));
        EXPECT_FALSE(t.IsName("Wave -> Idle"));
        EXPECT_FLOAT_EQ(t.normalizedTime, 0.0f);
        // A trigger is read through GetBool, and it is back to false as soon as its transition has
        // started, not when the blend ends.
        EXPECT_FALSE(animator->GetBool("Wave")) << "the transition consumed its trigger";
    });
    EXPECT_TRUE(checked);
    // 0.1 s of transition: the frame that started it did not advance it, then five frames.
    Frames(3);
    EXPECT_TRUE(animator->IsInTransition(0));
    // Four frames have advanced the blend: 0.08 s of 0.1 s is 0.8.
    EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).normalizedTime, 0.8f, 1e-4f);
    Frame();
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(Current().IsName("Wave"));
    // Wave is 1.5 s long and played for the 0.1 s of the blend, so it does not start from 0 when
    // it becomes current.
    EXPECT_NEAR(Current().normalizedTime, 0.1f / 1.5f, 1e-4f) << "the next state played during the blend";
    EXPECT_FALSE(animator->GetNextAnimatorStateInfo(0).IsName("Wave"));
    EXPECT_EQ(animator->GetAnimatorTransitionInfo(0).name(), "");
}

TEST_F(AnimatorTest, AnInstantTransitionShowsItsNewStateOnTheNextFrame) {
    Frame([&] { animator->SetFloat("Direction", 90.0f); });
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(Current().IsName("TurnOnSpot"));
    // The update that enters a state does not advance it, so its time is still 0 after the frame.
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, AStateEnteredInAnUpdateLooksAtItsTransitionsOnlyFromTheNext) {
    // Idle -> SitDown and SitDown -> Seated.IdleSeatedStill both hold at once.
    Frame([&] { animator->SetBool("Seated", true); });
    // One update takes one step only: the way on from SitDown is open already, but waits for the
    // next frame.
    EXPECT_TRUE(Current().IsName("SitDown"));
    Frame();
    EXPECT_TRUE(Current().IsName("Seated.IdleSeatedStill"));
}

TEST_F(AnimatorTest, AtMostOneTransitionStartsPerUpdate) {
    // The any-state trigger and the state's own instant transition are both ready.
    Frame([&] {
        animator->SetTrigger("Wave");
        animator->SetBool("Seated", true);
    });
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Wave")) << "any-state transitions come first";
    // A bool is not consumed, so the transition that lost its turn can still be taken later.
    EXPECT_TRUE(animator->GetBool("Seated"));
}

TEST_F(AnimatorTest, AFinishingTransitionDoesNotChainIntoAnotherInTheSameUpdate) {
    // Face: Neutral -> Smiling over 0.3 s while "Smile"; Smiling -> Neutral while not.
    Frame([&] { animator->SetBool("Smile", true); });
    // The first frame starts the 0.3 s blend without advancing it, and these 14 bring it to 0.28
    // s.
    Frames(14);
    // This frame ends the blend at 0.3 s. The way back is already open, as Smile is false before
    // the update, but it starts only in the following frame.
    Frame([&] { animator->SetBool("Smile", false); });
    EXPECT_FALSE(animator->IsInTransition(1));
    EXPECT_TRUE(Current(1).IsName("Smiling"));
    Frame();
    EXPECT_TRUE(animator->IsInTransition(1));
    EXPECT_EQ(animator->GetAnimatorTransitionInfo(1).name(), "Smiling -> Neutral");
}

TEST_F(AnimatorTest, IsNameAcceptsTheShortNameTheFullPathAndTheLayerQualifiedPath) {
    Frame();
    struct Case {
        const char* name;
        bool matches;
    };
    // A layer name counts only in front of the full path, so Base.Idle fails where
    // Base.Locomotion.Idle matches. Part of a name, another layer's name and an empty name match
    // nothing.
    for (Case c : {Case{"Idle", true}, Case{"Locomotion.Idle", true}, Case{"Base.Locomotion.Idle", true},
                   Case{"Locomotion", false}, Case{"Base.Idle", false}, Case{"dle", false}, Case{"WalkRun", false},
                   Case{"Face.Locomotion.Idle", false}, Case{"", false}})
        EXPECT_EQ(Current().IsName(c.name), c.matches) << c.name;
    EXPECT_EQ(Current().fullPath(), "Locomotion.Idle");
    EXPECT_EQ(Current().shortName(), "Idle");
    EXPECT_TRUE(Current(1).IsName("Face.Neutral"));
}

TEST_F(AnimatorTest, NormalizedTimeGrowsPastOneOnLoops) {
    Frames(150);  // 3 s of a 2 s loop
    EXPECT_TRUE(Current().IsName("Idle"));
    // Whole passes are counted in the integer part: 3 s / 2 s = 1.5, one pass and a half.
    EXPECT_NEAR(Current().normalizedTime, 1.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Current().length, 2.0f);
    EXPECT_TRUE(Current().loop);
}

TEST_F(AnimatorTest, ALoopTakesAnExitTimeTransitionAtTheNextPassOfItsExitPoint) {
    Frames(60);  // normalized 0.6: past this pass's exit point at 0.5
    // The condition comes true at 0.6, after this pass's exit point. It is not taken late; the
    // next chance is at 1 + 0.5 = 1.5.
    animator->SetInteger("IdleVariant", 3);
    Frames(89);  // normalized 1.49
    EXPECT_TRUE(Current().IsName("Idle"));
    EXPECT_FALSE(animator->IsInTransition(0));
    // Frame 150 reaches 3 s, or 1.5 passes, exactly the exit point.
    Frame();  // 1.5
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Fidget"));
}

// While a transition waits for its exit point, its condition still counts at that point.
TEST_F(AnimatorTest, AWaitingExitTimeTransitionRereadsItsCondition) {
    Frames(60);
    animator->SetInteger("IdleVariant", 3);
    Frames(60);  // 1.2: waiting for 1.5
    // The condition is withdrawn while the transition is waiting, so passing 1.5 must not fire it.
    animator->SetInteger("IdleVariant", 0);
    Frames(40);  // past 1.5
    EXPECT_TRUE(Current().IsName("Idle"));
    EXPECT_FALSE(animator->IsInTransition(0));
    // Set again at 1.6, this one would have to wait until 2.5, so it cannot get ahead of the
    // Seated transition.
    animator->SetInteger("IdleVariant", 3);
    animator->SetBool("Seated", true);  // no exit time: at once
    Frame();
    // Either answer will do: a blended transition shows SitDown as the next state, an instant one
    // as the current state.
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("SitDown") || Current().IsName("SitDown"));
}

// Parameters set every frame, whether the state reads them or not, leave the transitions
// that do not read them as they stood: Idle's Fidget still waits for its exit point at 1 s
// (frame 50), and a transition whose own parameter moved is weighed again.
TEST_F(AnimatorTest, OnlyTheTransitionsReadingAChangedParameterAreWeighedAgain) {
    // Each row moves one float in every frame and may change a second parameter midway. A row
    // fails if the moving float makes the waiting Fidget transition fire early, get lost, or keep
    // an outdated condition.
    struct Case {
        const char* moving;  // a float set to a new value below 0.1 every frame
        int variantBackAt;   // the frame IdleVariant goes from 3 back to 0; -1 never
        int seatedAt;        // the frame Seated is set; -1 never
        const char* at50;    // the next state (or the current, out of a transition) after frame 50
    } cases[] = {
        {"AngularSpeed", -1, -1, "Fidget"},  // read by no transition of Idle
        {"Speed", -1, -1, "Fidget"},         // read by Idle's walk, which it leaves short
        {"Speed", 30, -1, "Locomotion.Idle"},
        {"Direction", -1, 20, "Seated.IdleSeatedStill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moving) + " moving, variant back at " + std::to_string(c.variantBackAt) +
                     ", seated at " + std::to_string(c.seatedAt));
        // Each case gets a fresh animator in the fixture's world, so its frame count starts at 1
        // whatever ran before.
        Animator* a = world.CreateGameObject("Case")->AddComponent<Animator>("Animation/Example");
        a->SetInteger("IdleVariant", 3);
        for (int frame = 1; frame <= 50; ++frame) {
            // The value runs from 0.001 to 0.006, drops to 0 at frame 7 and starts over, so it
            // differs from the frame before and stays too small to start walking or turning.
            a->SetFloat(c.moving, 0.001f * float(frame % 7));
            if (frame == c.variantBackAt) a->SetInteger("IdleVariant", 0);
            if (frame == c.seatedAt) a->SetBool("Seated", true);
            world.Step(kFrame);
            if (frame == 49) EXPECT_FALSE(a->IsInTransition(0)) << "the exit point is at frame 50";
        }
        // During a transition the current state is still the source, so the target has to be read
        // from the next state.
        AnimatorStateInfo shown = a->IsInTransition(0) ? a->GetNextAnimatorStateInfo(0) : a->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(shown.fullPath(), std::string_view(c.at50));
    }
}

// What changed since a revision is answered alike whoever asks and however old the revision:
// the layers of one animator ask with revisions of their own. The reference keeps the revision
// of each parameter's last change, seen as the revision moving on.
TEST(AnimatorParametersTest, ChangedSinceAnswersForRevisionsOfAnyAge) {
    auto result = AnimatorController::Parse(R"({"parameters": [{"name": "F", "type": "float"},
        {"name": "I", "type": "int"}, {"name": "B", "type": "bool"}, {"name": "T", "type": "trigger"}],
        "layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "A", "when": ["T"]}]}]}]})",
                                            "Animation/Changes");
    ASSERT_TRUE(result.controller) << result.error;
    // The transition is passed to Consume, which uses up the trigger T it names.
    const AnimatorTransition& consumer = result.controller->layers()[0].states[0].transitions[0];
    AnimatorParameters params;
    std::vector<std::uint64_t> last(4, 0);
    // After a reset the reference counts each parameter as changed at the new revision, so someone
    // asking with an older revision must be told of all four.
    auto reset = [&] {
        params.Reset(result.controller.get());
        std::fill(last.begin(), last.end(), params.revision());
    };
    reset();
    // Each step changes one parameter or none (a value set as it stands), or all of them.
    const std::vector<std::function<int()>> steps = {
        [&] { return params.SetFloat(0, 1), 0; },  [&] { return params.SetFloat(0, 1), 0; },
        [&] { return params.SetInt(1, 3), 1; },    [&] { return params.DampFloat(0, 5, 0.1f, 0.02f), 0; },
        [&] { return params.SetBool(3, true), 3; }, [&] { return params.Consume(consumer), 3; },
        [&] { return params.SetBool(2, true), 2; }, [&] { return reset(), -1; },
        [&] { return params.SetInt(1, 4), 1; },    [&] { return params.SetBool(2, true), 2; },
    };
    // Three askers with revisions of different age: one moves on after each step, one only at
    // steps 0, 3, 6 and 9 of a round, and one stays at the start for good.
    std::uint64_t every = params.revision(), everyThird = every;
    const std::uint64_t first = every;
    for (int round = 0; round < 3; ++round)
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(k));
            const std::uint64_t before = params.revision();
            // A step returns the index of the parameter it touched, or -1 for the reset, which
            // updates the reference by itself.
            const int changed = steps[k]();
            // Setting a value that already stands leaves the revision alone, so the second
            // SetFloat(0, 1) in a row is not recorded as a change.
            if (changed >= 0 && params.revision() != before) last[std::size_t(changed)] = params.revision();
            auto want = [&](std::uint64_t since, std::uint64_t among) {
                std::uint64_t bits = 0;
                for (std::size_t i = 0; i < last.size(); ++i)
                    if (last[i] > since && (among >> i & 1)) bits |= std::uint64_t(1) << i;
                return bits;
            };
            for (std::uint64_t among : {std::uint64_t(0b1111), std::uint64_t(0b0101), std::uint64_t(0b1010)}) {
                EXPECT_EQ(params.ChangedSince(every, among), want(every, among)) << "asked every step";
                if (k % 3 == 0) EXPECT_EQ(params.ChangedSince(everyThird, among), want(everyThird, among)) << "every third";
                EXPECT_EQ(params.ChangedSince(first, among), want(first, among)) << "since the start";
            }
            every = params.revision();
            // Moved on only after the checks, so the next question covers the steps in between.
            if (k % 3 == 0) everyThird = params.revision();
        }
}

// Past the 64 parameters a transition can name by bit, a change of any parameter weighs
// every transition again.
TEST(AnimatorManyParameters, ATransitionOnTheSeventiethParameterFires) {
    // Builds P0 to P69, so P69 has index 69 and does not fit a 64-bit mask.
    std::string parameters;
    for (int i = 0; i < 70; ++i)
        parameters += std::string(i ? ", " : "") + R"({"name": "P)" + std::to_string(i) + R"(", "type": "bool"})";
    auto result = AnimatorController::Parse(R"({"parameters": [)" + parameters + R"(], "layers": [{"name": "Base",
        "states": [{"name": "A", "loop": true, "transitions": [{"to": "B", "when": ["P69"]}, {"to": "C", "when": ["P5"]}]},
                   {"name": "B"}, {"name": "C"}]}]})",
                                            "Animation/Many");
    ASSERT_TRUE(result.controller) << result.error;
    World world;
    Animator* a = world.CreateGameObject("Many")->AddComponent<Animator>();
    // The controller is handed over directly, since a parsed document has no resource file to
    // load.
    a->SetController(result.controller);
    // Changes a parameter that neither transition reads, so A is kept while changes are already
    // coming in.
    for (int frame = 0; frame < 3; ++frame) {
        a->SetBool("P0", frame % 2 == 0);
        world.Step(0.02);
    }
    a->SetBool("P69", true);
    world.Step(0.02);
    // 69 modulo 64 is 5, and P5 leads to C, so an index wrapped into 64 bits would look at the
    // wrong parameter. Reaching B shows that P69 itself was weighed.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).fullPath(), "B");
}

TEST_F(AnimatorTest, AOneShotStateLeavesAtItsExitTime) {
    Frame([&] { animator->SetFloat("Direction", 90.0f); });
    // Clearing the condition that led into the state does not cut it short; only the exit time
    // ends it.
    animator->SetFloat("Direction", 0.0f);
    Frames(24);  // 0.48 s of a 0.5 s state
    EXPECT_TRUE(Current().IsName("TurnOnSpot"));
    // The 25th frame completes 0.5 s, and the switch back to Idle shows at once.
    Frame();
    EXPECT_TRUE(Current().IsName("Idle"));
}

TEST_F(AnimatorTest, SwitchedOffItFreezesStateTimeAndParameters) {
    Frames(10);
    float before = Current().normalizedTime;
    animator->SetEnabled(false);
    // Set while the animator is off: the value is stored, but no transition reads it until the
    // animator is back on.
    animator->SetTrigger("Wave");
    Frames(20);
    EXPECT_FLOAT_EQ(Current().normalizedTime, before);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetBool("Wave")) << "a trigger waits for the animator";
    animator->SetEnabled(true);
    Frame();
    // The waiting trigger is taken in the first update after switching on.
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_GT(Current().normalizedTime, before);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndIsANoOpWhenItIsCurrent) {
    // Play issued in Update takes effect in the same frame, and the new state starts at 0 without
    // being advanced.
    Frame([&] { animator->Play("CrewSpecific.Point_Still"); });
    EXPECT_TRUE(Current().IsName("Point_Still"));
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
    Frames(10);
    animator->Play("Point_Still");  // already current: time goes on
    Frame();
    // Ten frames and one more make 0.22 s of a 2 s state, or 0.11; a restart would have shown a
    // much smaller time.
    EXPECT_NEAR(Current().normalizedTime, 11 * 0.02f / 2.0f, 1e-5f);
    animator->Play("Point_Still", 0, 0.75f);  // with a time it jumps
    Frame();
    // The given time is kept exactly, since the update that jumps does not advance the state.
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.75f);
}

TEST_F(AnimatorTest, PlayInterruptsARunningTransition) {
    Frame([&] { animator->SetTrigger("Wave"); });
    // Idle is still current as the source of the blend, yet Play is no no-op here: it drops the
    // transition and starts Idle again from 0.
    Frame([&] { animator->Play("Locomotion.Idle"); });
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(Current().IsName("Idle"));
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, CrossFadeBlendsOverPassesOfTheCurrentStateAndZeroSwitchesAtOnce) {
    Frame([&] { animator->CrossFade("Seated.IdleSeatedStill", 0.0f); });
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(Current().IsName("IdleSeatedStill"));

    // 0.1 of the 3 s seated loop: 0.3 s.
    Frame([&] { animator->CrossFade("Locomotion.Idle", 0.1f); });
    ASSERT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetAnimatorTransitionInfo(0).name(), "IdleSeatedStill -> Idle");
    // The fade length is a share of the current state's length, not seconds: 0.1 * 3 s = 0.3 s.
    EXPECT_NEAR(animator->GetAnimatorTransitionInfo(0).duration, 0.3f, 1e-6f);
    // 14 frames make 0.28 s, so the blend is still running; the next one completes 0.3 s.
    Frames(14);
    EXPECT_TRUE(animator->IsInTransition(0));
    Frame();
    EXPECT_TRUE(Current().IsName("Locomotion.Idle"));
}

TEST_F(AnimatorTest, CommandsNameStatesOfAnyLayer) {
    Frame([&] { animator->Play("Smiling"); });  // layer -1: the first layer that has it
    EXPECT_TRUE(Current(1).IsName("Smiling"));
    EXPECT_TRUE(Current(0).IsName("Idle"));
    EXPECT_EQ(animator->GetLayerIndex("Face"), 1);
    EXPECT_EQ(animator->layerCount(), 2);

    LogCapture log;
    // Smiling exists, but in layer 1; with an explicit layer the other layers are not searched.
    animator->Play("Smiling", 0);
    animator->CrossFade("Levitate", 0.2f);
    Frame();
    EXPECT_TRUE(log.Contains("no state 'Smiling' in layer 0")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("no state 'Levitate'"));
    // A command that names an unknown state leaves the playing one alone.
    EXPECT_TRUE(Current(0).IsName("Idle"));
}

TEST_F(AnimatorTest, LayersRunTheirOwnTransitions) {
    Frame([&] { animator->SetBool("Smile", true); });
    EXPECT_TRUE(animator->IsInTransition(1));
    EXPECT_FALSE(animator->IsInTransition(0));
    // 15 frames of 0.02 s complete the 0.3 s blend that the first frame started.
    Frames(15);
    EXPECT_TRUE(Current(1).IsName("Smiling"));
}

TEST_F(AnimatorTest, DampedFloatsApproachTheirTargetAndZeroDampIsImmediate) {
    const int speed = Animator::StringToHash("Speed");
    float last = 0.0f;
    for (int i = 0; i < 5; ++i) {
        // Each damped set moves the value part of the way, so it must rise from call to call and
        // stay below the target. Callers have to repeat it to get there.
        animator->SetFloat(speed, 2.0f, 0.1f, 0.02f);
        float v = animator->GetFloat("Speed");
        EXPECT_GT(v, last);
        EXPECT_LT(v, 2.0f);
        last = v;
    }
    // 100 steps of 0.02 s are 2 s, twenty times the damp time, which brings the value within 0.001
    // of the target.
    for (int i = 0; i < 100; ++i) animator->SetFloat("Speed", 2.0f, 0.1f, 0.02f);
    EXPECT_NEAR(animator->GetFloat("Speed"), 2.0f, 1e-3f);
    animator->SetFloat("Speed", 0.5f, 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(animator->GetFloat(speed), 0.5f);
    // A huge damp time holds the value still.
    animator->SetFloat("Speed", 3.0f, 1e6f, 0.02f);
    EXPECT_NEAR(animator->GetFloat("Speed"), 0.5f, 1e-4f);
}

// A float said to rest at a value is left bit for bit as it is, revision and all, by a set to
// that value, damped or not; one still on its way, or held at another value's bits, is not.
struct Rest {
    const char* what;
    // Brings the parameter into the situation named by the row, before any question is asked.
    std::function<void(Animator&, int)> prepare;  // of "Speed"
    float target;
    bool rests;
};

// Joins the walker fixture with a parameter source, so each row gets a fresh world and animator.
class FloatRest : public AnimatorTest, public ::testing::WithParamInterface<Rest> {};

TEST_P(FloatRest, MeansASetChangesNothing) {
    const Rest& r = GetParam();
    const int speed = Animator::StringToHash("Speed");
    r.prepare(*animator, speed);
    EXPECT_EQ(animator->FloatRestsAt(speed, r.target), r.rests) << r.what;
    // Rows that do not rest end here, since a further set may rightly change them.
    if (!r.rests) return;
    const float held = animator->GetFloat(speed);
    const std::uint64_t revision = animator->revision();
    // A usual damp time, none, and a huge one: at rest, none of them may make a difference.
    for (float damp : {0.1f, 0.0f, 1e6f}) {
        animator->SetFloat(speed, r.target, damp, 0.02f);
        // Compares bits, because 0 and -0 are equal as floats and a change from one to the other
        // would go unseen.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(animator->GetFloat(speed)), std::bit_cast<std::uint32_t>(held)) << r.what;
        EXPECT_EQ(animator->revision(), revision) << r.what;
    }
    EXPECT_TRUE(animator->FloatRestsAt(speed, r.target)) << r.what;
}

// Even 3000 damped steps toward 0 do not count as rest, while an undamped set does, also right
// after damped ones, as it leaves no velocity. Minus zero rests at minus zero but not at zero, and
// a NaN does not rest even when asked for a NaN.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatRest,
    ::testing::Values(
        Rest{"damped as near as it comes", [](Animator& a, int id) {
                 a.SetFloat(id, 1.0f);
                 for (int i = 0; i < 3000; ++i) a.SetFloat(id, 0.0f, 0.1f, 0.02f);
             }, 0.0f, false},
        Rest{"damped, then set at once", [](Animator& a, int id) {
                 for (int i = 0; i < 5; ++i) a.SetFloat(id, 2.0f, 0.1f, 0.02f);
                 a.SetFloat(id, 0.0f, 0.0f, 0.02f);
             }, 0.0f, true},
        Rest{"set at once", [](Animator& a, int id) { a.SetFloat(id, 0.5f); }, 0.5f, true},
        Rest{"set at once, asked for another", [](Animator& a, int id) { a.SetFloat(id, 0.5f); }, 0.25f, false},
        Rest{"still on its way", [](Animator& a, int id) {
                 for (int i = 0; i < 5; ++i) a.SetFloat(id, 2.0f, 0.1f, 0.02f);
             }, 2.0f, false},
        Rest{"held at minus zero", [](Animator& a, int id) { a.SetFloat(id, -0.0f); }, -0.0f, true},
        Rest{"held at minus zero, asked for zero", [](Animator& a, int id) { a.SetFloat(id, -0.0f); }, 0.0f, false},
        Rest{"not a number", [](Animator& a, int id) { a.SetFloat(id, std::nanf("")); }, std::nanf(""), false}));

TEST_F(AnimatorTest, ARestingParameterIsAFloatWithNoVelocityLeft) {
    const int speed = Animator::StringToHash("Speed");
    EXPECT_TRUE(animator->FloatRestsAt(speed, 0.0f)) << "as the controller starts it";
    // An int parameter and an unknown name both answer false, although 0 would be a plausible
    // value for either.
    EXPECT_FALSE(animator->FloatRestsAt(Animator::StringToHash("IdleVariant"), 0.0f));
    EXPECT_FALSE(animator->FloatRestsAt(Animator::StringToHash("Sped"), 0.0f));
    for (int i = 0; i < 5; ++i) animator->SetFloat(speed, 2.0f, 0.1f, 0.02f);
    // Holding the value asked for is not enough: the velocity left from damping would carry it
    // further on the next damped set.
    EXPECT_FALSE(animator->FloatRestsAt(speed, animator->GetFloat(speed))) << "its own value, on its way";
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnOnceAndChangeNothing) {
    LogCapture log;
    // The same bad name three times over gives a single warning.
    for (int i = 0; i < 3; ++i) animator->SetBool("Opend", true);
    animator->SetBool("Speed", true);
    // Seated is a bool, so setting it as a trigger is refused and it stays false.
    animator->SetTrigger(Animator::StringToHash("Seated"));
    EXPECT_FALSE(animator->GetBool("Opend"));
    EXPECT_FALSE(animator->GetBool("Seated"));
    // One line each for Opend, Speed and Seated; reading Opend afterwards adds none.
    ASSERT_EQ(log.Lines().size(), 3u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("animator on 'Walker' (Animation/Example): no parameter 'Opend'"));
    EXPECT_TRUE(log.Contains("parameter 'Speed' is a float, not a bool"));
    EXPECT_TRUE(log.Contains("is a bool, not a trigger"));
}

TEST_F(AnimatorTest, LayersThatAreNotThereWarnOnceAndAnswerAsNone) {
    LogCapture log;
    // With two layers, -1, 7 and 2 are outside the range. Three questions for each of the four
    // entries still leave just three lines, one for each distinct layer.
    for (int layer : {-1, 7, 7, animator->layerCount()}) {
        EXPECT_FALSE(animator->IsInTransition(layer));
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(layer).state, -1);
        EXPECT_EQ(animator->GetNextAnimatorStateInfo(layer).state, -1);
    }
    // For a layer that exists, the info points at the controller's own layer instead of a copy.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).layer, animator->controller()->layers().data());
    ASSERT_EQ(log.Lines().size(), 3u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("animator on 'Walker' (Animation/Example): no layer -1"));
    EXPECT_TRUE(log.Contains("no layer 7"));
}

TEST(AnimatorControllerLoading, AMissingControllerLogsOnceAndLeavesAnInertAnimator) {
    World world;
    LogCapture log;
    auto* a = world.CreateGameObject("A")->AddComponent<Animator>("Animation/Missing");
    auto* b = world.CreateGameObject("B")->AddComponent<Animator>("Animation/Missing");
    world.Step(0.02);
    // Two animators ask for the same missing file, but the problem is logged once for both.
    EXPECT_EQ(log.Lines().size(), 1u) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("Animation/Missing.json"));
    EXPECT_FALSE(a->controller());
    // Without a controller, state questions are still allowed and answer as if nothing were
    // playing.
    EXPECT_FALSE(b->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FALSE(b->IsInTransition(0));
    // The path is kept although loading failed, so it still tells which controller was asked for.
    EXPECT_EQ(a->controllerPath(), "Animation/Missing");
}

}  // namespace
}  // namespace engine::testing
