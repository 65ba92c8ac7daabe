/*
 * Follows what an animator does to its object and to the components beside it: root motion, move
 * and IK handlers, culling, and the order in which several animators update. Most tests set
 * parameters inside a frame's Update step, let the world step, and compare the transform with
 * distances worked out from 0.02 s frames. The last two tests build worlds of their own, where
 * move handlers write object names into a shared log that is compared with the expected order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "tests/engine/animation/AnimatorFixture.h"

namespace engine::testing {
namespace {

// Takes the rotation of the root motion and leaves the position alone, as walkers
// steered by a navigation agent do.
class RotationOnly : public Component, public AnimatorMoveHandler {
public:
    // Counts handler calls, so a test can tell one call per update from none.
    int calls = 0;
    Vector3 lastDelta;
    void OnAnimatorMove(Animator& a) override {
        ++calls;
        lastDelta = a.deltaPosition();
        // Only the rotation is written, so the object turns but stays where it is: with a handler
        // present, the animator does not move it by itself.
        transform().SetRotation(a.rootRotation());
    }
};

class HandAndHead : public Component, public AnimatorIKHandler {
public:
    // When cleared, the handler sets no goals, which lets the test see what remains of those from
    // the frame before.
    bool aim = true;
    void OnAnimatorIK(Animator& a) override {
        if (!aim) return;
        a.SetIKPosition(AvatarIKGoal::RightHand, {0.5f, 1.0f, 0.2f});
        a.SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
        a.SetLookAtPosition({0, 1.7f, 3});
        a.SetLookAtWeight(0.4f);
    }
};

// Compares component by component with an absolute tolerance, so a failure shows which axis is
// off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(AnimatorTest, WalkingMovesTheObjectForwardAtSpeed) {
    // Setting the speed in Update lets the animation update of the same frame see it, so the blend
    // starts in this frame and the next ten carry it to its end.
    Frame([&] { animator->SetFloat("Speed", 1.5f); });
    Frames(10);  // the 0.2 s blend into WalkRun moves it by part of the speed
    ASSERT_TRUE(Current().IsName("WalkRun"));
    float blended = go->transform().position().z;
    EXPECT_GT(blended, 0.0f);
    // A full-speed frame covers 1.5 * 0.02 = 0.03, so ten would cover 0.3; the blend must stay
    // below that.
    EXPECT_LT(blended, 10 * 0.03f);
    Frames(50);
    // Measuring from the end of the blend keeps its partial distance out of the sum: 50 frames at
    // 0.03 add 1.5.
    ExpectNear(go->transform().position(), {0, 0, blended + 50 * 0.03f}, 1e-3f);
    ExpectNear(animator->deltaPosition(), {0, 0, 0.03f});
}

TEST_F(AnimatorTest, WalkingYawsAtAngularSpeedTowardTheRight) {
    Frame([&] {
        animator->SetFloat("Speed", 1.0f);
        animator->SetFloat("AngularSpeed", 45.0f);
    });
    Frames(10);
    // The yaw gained while blending is left out, so the 50 frames after it make exactly 1 s, or 45
    // degrees at 45 degrees per second.
    float before = go->transform().eulerAngles().y;
    Frames(50);
    EXPECT_NEAR(go->transform().eulerAngles().y - before, 45.0f, 0.05f);
    // Positive yaw turns forward from +z toward +x; past 45 degrees its x is above 0.7.
    EXPECT_GT(go->transform().forward().x, 0.5f);
}

TEST_F(AnimatorTest, TurningOnTheSpotTurnsByDirectionOverOnePass) {
    Frame([&] { animator->SetFloat("Direction", 90.0f); });
    Frames(25);  // the 0.5 s turn, then back to Idle
    ASSERT_TRUE(Current().IsName("Idle"));
    // Direction has to be cleared before the next frame, or Idle would find its turn condition
    // still true and start a second turn.
    animator->SetFloat("Direction", 0.0f);
    Frames(5);
    // A quarter turn to the right takes forward from +z to +x.
    ExpectNear(go->transform().forward(), {1, 0, 0}, 1e-3f);
    ExpectNear(go->transform().position(), {0, 0, 0});
}

TEST_F(AnimatorTest, AMoveHandlerTakesOverTheRootMotion) {
    auto* handler = go->AddComponent<RotationOnly>();
    Frame([&] {
        animator->SetFloat("Speed", 1.0f);
        animator->SetFloat("AngularSpeed", 90.0f);
    });
    Frames(20);
    // One call for the first frame and one for each of the 20 after it.
    EXPECT_EQ(handler->calls, 21);
    EXPECT_GT(handler->lastDelta.magnitude(), 0.0f);
    ExpectNear(go->transform().position(), {0, 0, 0});
    EXPECT_GT(go->transform().forward().x, 0.1f) << "the handler applied the rotation";

    handler->SetEnabled(false);  // a switched-off handler hands the motion back
    Frames(5);
    EXPECT_EQ(handler->calls, 21);
    // The position changes only now, which shows that the animator applies the motion itself again
    // once no enabled handler takes it.
    EXPECT_GT(go->transform().position().magnitude(), 0.05f);
}

TEST_F(AnimatorTest, ASwitchedOffAnimatorStopsRootMotion) {
    Frame([&] { animator->SetFloat("Speed", 1.0f); });
    Frames(15);
    animator->SetEnabled(false);
    // Read after the switch-off, so whatever moved the object earlier is part of the baseline.
    Vector3 stopped = go->transform().position();
    Frames(10);
    ExpectNear(go->transform().position(), stopped);
    ExpectNear(animator->deltaPosition(), {0, 0, 0});
}

// A standing animator keeps its root values between still updates: each way of moving the
// object in between must show in the next ones.
TEST_F(AnimatorTest, AStandingAnimatorsRootFollowsEveryMoveOfItsObject) {
    // A parent is needed so that the object can also be moved without touching its own transform.
    GameObject* carrier = world.CreateGameObject("Carrier");
    go->transform().SetParent(&carrier->transform());
    // The moves build on each other, since nothing is reset between them. The last one sets a
    // local position of (0, 1, 0) under an unrotated parent at (-3, 0, 0), so the object ends at
    // (-3, 1, 0).
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"its own position", [&] { go->transform().SetPosition({1, 0, 2}); }},
        {"its own rotation", [&] { go->transform().SetRotation(Quaternion::Euler({0, 90, 0})); }},
        {"its parent", [&] { carrier->transform().SetPosition({-3, 0, 0}); }},
        {"its local placement", [&] { go->transform().SetLocalPosition({0, 1, 0}); }},
    };
    // A few still frames come first, so the animator already holds root values that the moves can
    // make stale.
    Frames(3);
    for (const auto& [what, move] : moves) {
        SCOPED_TRACE(what);
        Frame(move);
        ExpectNear(animator->rootPosition(), go->transform().position());
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_GT(std::fabs(Quaternion::Dot(animator->rootRotation(), go->transform().rotation())), 0.9999f);
        // A move made from outside is not root motion and must not show up as a delta.
        ExpectNear(animator->deltaPosition(), {0, 0, 0});
        Frames(2);
        ExpectNear(animator->rootPosition(), go->transform().position());
    }
}

TEST_F(AnimatorTest, IKGoalsLastOnlyWhileAHandlerSetsThem) {
    auto* ik = go->AddComponent<HandAndHead>();
    Frame();
    EXPECT_FLOAT_EQ(animator->lookAtWeight(), 0.4f);
    ExpectNear(animator->lookAtPosition(), {0, 1.7f, 3});
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f);
    ExpectNear(animator->GetIKPosition(AvatarIKGoal::RightHand), {0.5f, 1.0f, 0.2f});
    // A goal that no handler set has weight 0.
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.0f);
    ik->aim = false;
    // No call clears the goals here: one update in which the handler sets nothing is enough to
    // bring the weights back to 0.
    Frame();
    EXPECT_FLOAT_EQ(animator->lookAtWeight(), 0.0f);
    EXPECT_FLOAT_EQ(animator->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
}

TEST_F(AnimatorTest, CullCompletelyStopsUpdatesOnlyWhileOffScreen) {
    animator->SetVisible(false);  // AlwaysAnimate ignores it
    Frames(10);
    // Ten frames are 0.2 s, a tenth of the 2 s Idle loop.
    EXPECT_NEAR(Current().normalizedTime, 0.1f, 1e-5f);
    animator->SetCullingMode(AnimatorCullingMode::CullCompletely);
    Frames(10);
    EXPECT_NEAR(Current().normalizedTime, 0.1f, 1e-5f);
    animator->SetVisible(true);
    Frames(10);
    // The time goes on from 0.1 to 0.2; the 0.2 s spent culled is not made up.
    EXPECT_NEAR(Current().normalizedTime, 0.2f, 1e-5f);
}

// Records the order in which animators update.
class UpdateOrder : public Component, public AnimatorMoveHandler {
public:
    // Not owned, and used without a null check, so it must be set before the animator's first
    // update.
    std::vector<std::string>* log = nullptr;
    std::function<void()> then;  // run once, inside the update
    void OnAnimatorMove(Animator&) override {
        log->push_back(gameObject().name());
        // The hook is taken out of the member before it runs, so it cannot run a second time, and
        // the local copy stays alive while it works.
        if (auto fn = std::exchange(then, {})) fn();
    }
};

TEST(AnimationSystemTest, UpdatesActiveEnabledAnimatorsInCreationOrder) {
    World world;
    std::vector<std::string> log;
    std::vector<Animator*> animators;
    // The names are out of alphabetical order, so an order by name could not pass for creation
    // order.
    for (const char* name : {"C", "A", "D", "B"}) {
        GameObject* go = world.CreateGameObject(name);
        animators.push_back(go->AddComponent<Animator>("Animation/Example"));
        go->AddComponent<UpdateOrder>()->log = &log;
    }
    // Two ways of being off are covered: D has its component disabled, B its whole object
    // deactivated.
    animators[2]->SetEnabled(false);
    animators[3]->gameObject().SetActive(false);
    world.Step(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "A"}));

    log.clear();
    auto* destroyer = world.CreateGameObject("Destroyer")->AddComponent<UpdateProbe>();
    // Only the animator component is destroyed; object C and its move handler stay, but nothing
    // calls the handler any more.
    destroyer->onUpdate = [&] { world.Destroy(animators[0]); };
    world.Step(0.02);  // pending destruction: it sits out this frame's update
    // Cleared so that the second step does not call Destroy again with a pointer whose animator
    // may be gone.
    destroyer->onUpdate = {};
    world.Step(0.02);
    // One A from each of the two steps.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A"}));
    // A, D and B remain: switched-off animators still count, the destroyed one does not.
    EXPECT_EQ(world.Service<AnimationSystem>().animatorCount(), 3u);
}

// A hook of one animator's update switches others on and off, or makes one: those ahead
// of it in creation order follow the switch this frame, those behind it from the next.
TEST(AnimationSystemTest, SwitchesInsideThePhaseTakeEffectByPlace) {
    struct Case {
        const char* what;
        std::vector<int> offBefore;  // of W X Y Z
        // Runs once, from X's move handler, while the animators are being updated.
        std::function<void(World&, std::vector<Animator*>&, std::vector<std::string>&)> atX;
        std::vector<std::string> thisFrame, nextFrame;
    };
    using Log = std::vector<std::string>;
    auto set = [](std::vector<Animator*>& a, int i, bool on) { a[std::size_t(i)]->SetEnabled(on); };
    // Indices 0 to 3 stand for W to Z. Switching W on from X comes too late for this frame, as W's
    // place has passed, so it first appears in the next. Switching W off and on again must not
    // make it run twice. When X switches itself and W off, both have already logged, so only the
    // next frame loses them. A newly made V comes last in creation order and is still reached this
    // frame.
    const std::vector<Case> cases = {
        {"one ahead off", {}, [&](World&, auto& a, Log&) { set(a, 2, false); }, {"W", "X", "Z"}, {"W", "X", "Z"}},
        {"one ahead on", {2}, [&](World&, auto& a, Log&) { set(a, 2, true); }, {"W", "X", "Y", "Z"}, {"W", "X", "Y", "Z"}},
        {"one behind on", {0}, [&](World&, auto& a, Log&) { set(a, 0, true); }, {"X", "Y", "Z"}, {"W", "X", "Y", "Z"}},
        {"one behind off and on", {},
         [&](World&, auto& a, Log&) { set(a, 0, false), set(a, 0, true); }, {"W", "X", "Y", "Z"}, {"W", "X", "Y", "Z"}},
        {"itself and one behind off", {},
         [&](World&, auto& a, Log&) { set(a, 1, false), set(a, 0, false); }, {"W", "X", "Y", "Z"}, {"Y", "Z"}},
        {"one ahead deactivated", {},
         [&](World&, auto& a, Log&) { a[3]->gameObject().SetActive(false); }, {"W", "X", "Y"}, {"W", "X", "Y"}},
        {"a new one", {},
         [&](World& w, auto&, Log& log) {
             GameObject* v = w.CreateGameObject("V");
             v->AddComponent<Animator>("Animation/Example");
             // The log is set before X's hook returns, so V's handler has it when V's turn comes.
             v->AddComponent<UpdateOrder>()->log = &log;
         },
         {"W", "X", "Y", "Z", "V"}, {"W", "X", "Y", "Z", "V"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Log log;
        std::vector<Animator*> animators;
        std::vector<UpdateOrder*> hooks;
        for (const char* name : {"W", "X", "Y", "Z"}) {
            GameObject* go = world.CreateGameObject(name);
            animators.push_back(go->AddComponent<Animator>("Animation/Example"));
            hooks.push_back(go->AddComponent<UpdateOrder>());
            hooks.back()->log = &log;
        }
        for (int i : c.offBefore) set(animators, i, false);
        // Captures by reference, which holds because the world is stepped only within this pass of
        // the loop.
        hooks[1]->then = [&] { c.atX(world, animators, log); };
        world.Step(0.02);
        EXPECT_EQ(log, c.thisFrame);
        log.clear();
        // The hook has been used up, so this step shows the lasting result of the switch.
        world.Step(0.02);
        EXPECT_EQ(log, c.nextFrame);
    }
}

}  // namespace
}  // namespace engine::testing
