/*
 * Measures how long an oxygen mask keeps its animator switched on after each change, and checks
 * that it goes off again by itself. A helper steps the world until the animator is off and returns
 * the time, which the tests compare with the length each change should need.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "game/cabin/OxygenMask.h"
#include "tests/game/cabin/CabinTestSupport.h"

using namespace engine;

namespace {

// Seconds until the mask's animator switches itself off.
double RunningFor(World& world, Animator* animator) {
    // Adds up steps of 20 ms, so the result is exact to one frame, which the tolerance of 0.03 in
    // the checks allows for. The limit of 20 s keeps an animator that never stops from hanging the
    // test.
    double seconds = 0;
    while (animator->enabled() && seconds < 20) {
        world.Step(0.02);
        seconds += 0.02;
    }
    return seconds;
}

TEST(OxygenMaskTest, TheAnimatorRunsOnlyAsLongAsEachChangeNeeds) {
    CabinTestAssets assets;
    World world;
    GameObject* go = world.CreateGameObject("OxygenMask (C07)");
    auto* animator = go->AddComponent<Animator>("Animation/OxygenMask");
    auto* mask = go->AddComponent<OxygenMask>();
    EXPECT_NEAR(RunningFor(world, animator), 1.04, 0.03);  // settles the hanging pose
    EXPECT_TRUE(mask->free);

    mask->TriggerMask();
    EXPECT_TRUE(animator->enabled());
    EXPECT_TRUE(animator->GetBool("Down"));
    EXPECT_EQ(animator->cullingMode(), AnimatorCullingMode::CullCompletely);
    EXPECT_NEAR(RunningFor(world, animator), 2.02, 0.03);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Hanging"));

    // The mask is marked as taken before it is allowed to detach, and this last change runs
    // longest, about ten seconds.
    mask->free = false;  // taken for good
    mask->CanDetach();
    EXPECT_NEAR(RunningFor(world, animator), 10.02, 0.03);
    EXPECT_FALSE(animator->enabled());
}

// Switched on by anyone else, however long after, the animator is switched off again at the
// mask's next step: the mask's time is long over.
TEST(OxygenMaskTest, AnAnimatorSwitchedOnFromOutsideGoesOffAtTheMasksNextStep) {
    CabinTestAssets assets;
    World world;
    GameObject* go = world.CreateGameObject("OxygenMask (C07)");
    auto* animator = go->AddComponent<Animator>("Animation/OxygenMask");
    go->AddComponent<OxygenMask>();
    // The first settling has to be over, or the animator would rightly still be on.
    RunningFor(world, animator);
    for (int idle : {1, 30}) {
        for (int i = 0; i < idle; ++i) world.Step(0.02);
        animator->SetEnabled(true);
        world.Step(0.02);
        EXPECT_FALSE(animator->enabled()) << "after " << idle << " idle frames";
    }
}

TEST(OxygenMaskTest, MasksDroppedBeforeTheirFirstFrameStillDrop) {
    CabinTestAssets assets;
    World world;
    GameObject* go = world.CreateGameObject("OxygenMask (C07)");
    auto* animator = go->AddComponent<Animator>("Animation/OxygenMask");
    // No step lies between adding the mask and dropping it, so the trigger has to work before the
    // mask's first frame.
    go->AddComponent<OxygenMask>()->TriggerMask();
    EXPECT_TRUE(animator->GetBool("Down"));
}

}  // namespace
