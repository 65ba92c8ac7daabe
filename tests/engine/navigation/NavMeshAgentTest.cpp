#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/engine/navigation/NavigationFixture.h"

namespace engine::testing {
namespace {

class NavMeshAgentTest : public NavigationTest {
protected:
    void SetUp() override { Floor(0, 0, 10, 10); }
};

// An obstacle put down in the agent's way after it set off: it walks round it and
// its remaining distance falls to nothing; without the obstacle it walks straight.
struct Detour {
    bool obstacleOn;
    float minClearance;  // closest floor distance to the obstacle's centre allowed
    float maxClearance;
};

class AgentAroundObstacle : public NavMeshAgentTest, public ::testing::WithParamInterface<Detour> {};

TEST_P(AgentAroundObstacle, ReachesItsDestinationWithRemainingDistanceFallingToZero) {
    NavMeshAgent* agent = Agent({0, 0, -3});
    const Vector3 goal{0, 0, 3};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), 6.0f, 0.01f);
    Frames(5);
    NavMeshObstacle* obstacle = Obstacle({0, 0, 0}, 0.5f);
    obstacle->SetEnabled(GetParam().obstacleOn);

    float closest = 1e9f, last = agent->remainingDistance();
    int frames = 0;
    for (; frames < 500 && agent->remainingDistance() > 0.02f; ++frames) {
        Frame();
        closest = std::min(closest, FloorDistance(Pos(*agent), {0, 0, 0}));
        EXPECT_LE(agent->remainingDistance(), last + 0.01f) << "frame " << frames;
        last = agent->remainingDistance();
    }
    EXPECT_LE(agent->remainingDistance(), 0.02f);
    EXPECT_LT(frames, 400) << "a 6 m walk at 1.5 m/s";
    EXPECT_NEAR(FloorDistance(Pos(*agent), goal), 0.0f, 0.03f);
    EXPECT_TRUE(agent->hasPath()) << "arriving keeps the path";
    EXPECT_GE(closest, GetParam().minClearance);
    EXPECT_LE(closest, GetParam().maxClearance);
    EXPECT_GT(agent->transform().forward().z, 0.9f) << "turned to where it walked";
}

INSTANTIATE_TEST_SUITE_P(Obstacle, AgentAroundObstacle,
                         ::testing::Values(Detour{true, 0.5f + 0.2f - 0.02f, 2.0f}, Detour{false, 0.0f, 0.05f}));

TEST_F(NavMeshAgentTest, StopsWithinItsStoppingDistanceAndThenWantsToGoNowhere) {
    NavMeshAgent* agent = Agent({-4, 0, 0});
    agent->stoppingDistance = 1.0f;
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    EXPECT_NEAR(agent->desiredVelocity().magnitude(), agent->speed, 1e-3f);
    EXPECT_GT(agent->desiredVelocity().x, 0.99f * agent->speed);
    Frames(300);
    EXPECT_LE(agent->remainingDistance(), 1.0f);
    EXPECT_GT(agent->remainingDistance(), 0.7f) << "braking starts at the stopping distance";
    EXPECT_EQ(agent->desiredVelocity(), Vector3::zero());
    EXPECT_LT(agent->velocity().magnitude(), 0.01f);
}

TEST_F(NavMeshAgentTest, DesiredVelocityFollowsTheSpeedSetSinceTheLastStep) {
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(10);
    agent->speed = 0.0f;
    EXPECT_EQ(agent->desiredVelocity(), Vector3::zero());
    Frames(10);
    agent->speed = 2.5f;  // walking again after a halt: steering was last worked out at 0
    EXPECT_NEAR(agent->desiredVelocity().magnitude(), 2.5f, 1e-3f);
    EXPECT_NEAR(agent->desiredVelocity().x, 2.5f, 1e-2f);
}

// Targets the agent cannot walk to: it keeps still with no path.
struct Unreachable {
    const char* what;
    Vector3 target;
    NavMeshPathStatus status;
};

class UnreachableTarget : public NavMeshAgentTest, public ::testing::WithParamInterface<Unreachable> {};

TEST_P(UnreachableTarget, LeavesNoPathAndAnInfiniteRemainingDistance) {
    Floor(30, 0, 4, 4);  // an island nobody can walk to
    NavMeshAgent* agent = Agent({0, 0, 0});
    ASSERT_TRUE(agent->SetDestination({3, 0, 3}));
    Frames(5);
    const Vector3 before = Pos(*agent);
    EXPECT_FALSE(agent->SetDestination(GetParam().target)) << GetParam().what;
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(agent->desiredVelocity(), Vector3::zero());
    NavMeshPath path;
    EXPECT_FALSE(agent->CalculatePath(GetParam().target, path));
    EXPECT_EQ(path.status(), GetParam().status);
    EXPECT_FALSE(agent->SetPath(path));
    Frames(30);
    EXPECT_LT(FloorDistance(Pos(*agent), before), 0.1f) << "only coasts to a halt";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnreachableTarget,
    ::testing::Values(Unreachable{"on another island", {30, 0, 0}, NavMeshPathStatus::PathPartial},
                      Unreachable{"far from any floor", {0, 0, 40}, NavMeshPathStatus::PathInvalid},
                      Unreachable{"high above the floor", {0, 8, 0}, NavMeshPathStatus::PathInvalid}));

TEST_F(NavMeshAgentTest, APathCalculatedEarlierIsFollowedFromWhereTheAgentIsNow) {
    NavMeshAgent* agent = Agent({-4, 0, -4});
    NavMeshPath path;
    ASSERT_TRUE(agent->CalculatePath({4, 0, 4}, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners().size(), 2u);
    EXPECT_NEAR(path.corners().front().x, -4, 1e-3f);
    EXPECT_NEAR(path.corners().back().z, 4, 1e-3f);
    EXPECT_FALSE(agent->hasPath()) << "calculating does not follow";
    agent->Warp({-3, 0, -4});
    ASSERT_TRUE(agent->SetPath(path));
    EXPECT_NEAR(agent->remainingDistance(), std::hypot(7.0f, 8.0f), 0.02f);
    EXPECT_NEAR(agent->destination().x, 4, 1e-3f);
}

// Held still on its way (as in a queue), it wants to go where it is sent now, as fast as it
// may go now.
struct Resend {
    const char* what;
    std::function<void(NavMeshAgent&)> change;
    Vector3 wanted;
};

class HeldAgent : public NavMeshAgentTest, public ::testing::WithParamInterface<Resend> {};

TEST_P(HeldAgent, WantsToGoWhereItIsSentNow) {
    NavMeshAgent* agent = Agent({0, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    const auto held = [&] { agent->SetVelocity(Vector3::zero()); };
    for (int i = 0; i < 5; ++i) Frame(held);
    GetParam().change(*agent);
    for (int i = 0; i < 3; ++i) Frame(held);
    const Vector3 wanted = agent->desiredVelocity();
    EXPECT_LT(Vector3::Distance(wanted, GetParam().wanted), 1e-3f) << wanted.x << " " << wanted.z;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HeldAgent,
    ::testing::Values(Resend{"Unchanged", [](NavMeshAgent&) {}, {1.5f, 0, 0}},
                      Resend{"SentBack", [](NavMeshAgent& a) { a.SetDestination({-4, 0, 0}); }, {-1.5f, 0, 0}},
                      Resend{"Slowed", [](NavMeshAgent& a) { a.speed = 0.5f; }, {0.5f, 0, 0}},
                      Resend{"Warped", [](NavMeshAgent& a) { a.Warp({0, 0, -3}); }, {1.2f, 0, 0.9f}}),
    [](const ::testing::TestParamInfo<Resend>& info) { return std::string(info.param.what); });

TEST_F(NavMeshAgentTest, WarpMovesTheAgentAndReplansToItsDestination) {
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(10);
    ASSERT_TRUE(agent->Warp({2, 0.4f, 3}));
    EXPECT_NEAR(Pos(*agent).x, 2, 1e-4f);
    EXPECT_NEAR(Pos(*agent).y, 0, 0.01f) << "put on the floor";
    EXPECT_NEAR(Pos(*agent).z, 3, 1e-4f);
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), std::hypot(2.0f, 3.0f), 0.01f);

    const Vector3 before = Pos(*agent);
    EXPECT_FALSE(agent->Warp({50, 0, 0})) << "no floor there";
    EXPECT_EQ(Pos(*agent), before);
    EXPECT_TRUE(agent->isOnNavMesh());

    // Moved far by code: the same as a warp.
    agent->transform().SetPosition({-3, 0, -3});
    Frame();
    EXPECT_LT(FloorDistance(Pos(*agent), {-3, 0, -3}), 0.05f);
    EXPECT_NEAR(agent->remainingDistance(), std::hypot(7.0f, 3.0f), 0.1f);
}

TEST_F(NavMeshAgentTest, ADisabledAgentIsNotMovedAndComesBackWithoutAPath) {
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(10);
    agent->SetEnabled(false);
    const Vector3 before = Pos(*agent);
    for (int i = 0; i < 20; ++i) Frame([&] { agent->SetVelocity({1, 0, 0}); });
    EXPECT_EQ(Pos(*agent), before);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->SetDestination({4, 0, 0}));
    EXPECT_EQ(agent->remainingDistance(), std::numeric_limits<float>::infinity());

    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    Frames(10);
    EXPECT_LT(FloorDistance(Pos(*agent), before), 1e-4f);
}

TEST_F(NavMeshAgentTest, EnablingPutsTheAgentOnTheNearestFloorOrNowhere) {
    NavMeshAgent* above = Agent({1, 0.6f, 1});
    EXPECT_TRUE(above->isOnNavMesh());
    EXPECT_NEAR(Pos(*above).y, 0, 0.01f);
    NavMeshAgent* beside = Agent({5.5f, 0, 1});
    EXPECT_TRUE(beside->isOnNavMesh());
    EXPECT_LE(Pos(*beside).x, 5.0f);
    NavMeshAgent* away = Agent({40, 0, 0});
    EXPECT_FALSE(away->isOnNavMesh());
    EXPECT_EQ(Pos(*away), Vector3(40, 0, 0));
    EXPECT_FALSE(away->SetDestination({0, 0, 0}));
}

TEST_F(NavMeshAgentTest, AVelocitySetEveryFrameMovesTheAgentByItOverTheFloorOnly) {
    NavMeshAgent* agent = Agent({0, 0, 0});
    agent->updateRotation = false;
    for (int i = 0; i < 50; ++i) Frame([&] { agent->SetVelocity({1, 0, 0.5f}); });
    EXPECT_NEAR(Pos(*agent).x, 1.0f, 1e-3f);
    EXPECT_NEAR(Pos(*agent).z, 0.5f, 1e-3f);
    EXPECT_EQ(agent->velocity(), Vector3(1, 0, 0.5f));
    EXPECT_EQ(agent->transform().rotation(), Quaternion::identity());
    // Pushed at the floor's edge it stops there.
    for (int i = 0; i < 150; ++i) Frame([&] { agent->SetVelocity({4, 0, 0}); });
    EXPECT_NEAR(Pos(*agent).x, 5.0f, 0.1f);
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavMeshAgentTest, AgentsMeetingHeadOnPassWithoutOverlapping) {
    NavMeshAgent* a = Agent({-4, 0, 0.05f}, "A");
    NavMeshAgent* b = Agent({4, 0, -0.05f}, "B");
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-4, 0, 0}));
    float closest = 1e9f;
    for (int i = 0; i < 400; ++i) {
        Frame();
        closest = std::min(closest, FloorDistance(Pos(*a), Pos(*b)));
    }
    EXPECT_GE(closest, 0.4f - 0.02f) << "two radii of 0.2 m";
    EXPECT_LT(a->remainingDistance(), 0.05f);
    EXPECT_LT(b->remainingDistance(), 0.05f);
}

}  // namespace
}  // namespace engine::testing
