#include <vector>

#include "engine/animation/AnimatorHooks.h"
#include "tests/engine/navigation/NavigationFixture.h"

namespace engine::testing {
namespace {

// Notes where its object stands when the animator hands it the root motion.
class SeesWhereItStands : public Component, public AnimatorMoveHandler {
public:
    std::vector<Vector3> seen;
    void OnAnimatorMove(Animator&) override { seen.push_back(transform().position()); }
};

// Agents move first, then the animators update and their hooks run, whichever of the
// two was first used in the world: the hooks see this frame's walk.
class FrameOrderTest : public NavigationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FrameOrderTest, RootMotionHooksSeeWhereTheAgentWalkedThisFrame) {
    const bool animatorFirst = GetParam();
    GameObject* walker = world.CreateGameObject("Walker");
    walker->transform().SetPosition({0, 0, -3});
    if (animatorFirst) walker->AddComponent<Animator>("Animation/Example");
    Floor(0, 0, 10, 10);
    auto* agent = walker->AddComponent<NavMeshAgent>();
    if (!animatorFirst) walker->AddComponent<Animator>("Animation/Example");
    auto* hook = walker->AddComponent<SeesWhereItStands>();
    ASSERT_TRUE(agent->SetDestination({0, 0, 3}));

    std::vector<Vector3> after;
    for (int i = 0; i < 20; ++i) {
        Frame();
        after.push_back(Pos(*agent));
    }
    ASSERT_EQ(hook->seen.size(), after.size());
    EXPECT_GT(after.back().z - after.front().z, 0.3f) << "the agent walks";
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(FloorDistance(hook->seen[i], after[i]), 0.0f, 1e-5f) << "frame " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(FirstUsed, FrameOrderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AnimatorFirst" : "AgentFirst"; });

}  // namespace
}  // namespace engine::testing
