/*
 * Checks how QuorvinLocomotion turns a wanted speed and direction into the animator parameters
 * Speed, AngularSpeed and Direction. Do writes them according to the state the base layer is in,
 * so each test first brings the animator into that state and steps the world.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace {

// The damping of the three locomotion parameters follows the state of the base layer.
class QuorvinLocomotionTest : public ::testing::Test {
protected:
    QuorvinLocomotionTest() {
        animator = world.CreateGameObject("Walker")->AddComponent<engine::Animator>("Animation/Crew");
        locomotion = std::make_unique<QuorvinLocomotion>(animator);
        world.Step(0.02);
    }
    float Speed() const { return animator->GetFloat("Speed"); }
    float Angular() const { return animator->GetFloat("AngularSpeed"); }
    float Direction() const { return animator->GetFloat("Direction"); }

    // Members are destroyed in reverse order, so the locomotion goes before the world that holds
    // its animator.
    engine::World world;
    engine::Animator* animator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
};

TEST_F(QuorvinLocomotionTest, StandingStillTheValuesAreTakenAtOnce) {
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Locomotion.Idle"));
    locomotion->Do(0.05f, 10.0f);
    EXPECT_FLOAT_EQ(Speed(), 0.05f);
    EXPECT_FLOAT_EQ(Angular(), 50.0f) << "direction over the 0.2 s response time";
    EXPECT_FLOAT_EQ(Direction(), 10.0f);
}

TEST_F(QuorvinLocomotionTest, WalkingTheSpeedAndTurnAreDampedAndATurnHoldsItsDirection) {
    locomotion->Do(1.5f, 0.0f);  // into "Locomotion.WalkRun"
    // 0.4 s for the transition to finish, as the state must be WalkRun before the damping is
    // looked at.
    for (int i = 0; i < 20; ++i) world.Step(0.02);
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Locomotion.WalkRun"));
    // A damped value is on its way from 1.5 to 1.0, so it lies strictly between them; the turn
    // likewise lies between 0 and 50.
    locomotion->Do(1.0f, 10.0f);
    EXPECT_GT(Speed(), 1.0f);
    EXPECT_LT(Speed(), 1.5f);
    EXPECT_LT(Angular(), 50.0f);
    EXPECT_GT(Angular(), 0.0f);

    // Stop is not damped, which also gives the turn below a direction of exactly 0 to hold.
    locomotion->Stop();
    EXPECT_EQ(Speed(), 0.0f);
    EXPECT_EQ(Angular(), 0.0f);
    EXPECT_EQ(Direction(), 0.0f);
    animator->Play("Locomotion.TurnOnSpot");
    world.Step(0.02);
    locomotion->Do(0.0f, 60.0f);
    EXPECT_NEAR(Direction(), 0.0f, 1e-3f) << "the direction holds still while turning on the spot";
}

}  // namespace
