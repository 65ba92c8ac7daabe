/*
 * Sends agents over a floor in steps of 0.02 s and checks what they report (path, remaining
 * distance, velocities) against where they really go. A typical test puts an agent down, gives it
 * a destination, steps the world and reads the agent again. Code that must act within a frame,
 * such as setting a velocity or moving the agent, is passed to Frame so that it runs before the
 * navigation step. The joining test builds worlds of its own instead, because it compares two
 * whole runs position by position.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/engine/navigation/NavigationFixture.h"

namespace engine::testing {
namespace {

class NavMeshAgentTest : public NavigationTest {
protected:
    // The floor reaches from -5 to 5 in x and z with its top at height 0; the coordinates in the
    // tests below rely on that.
    void SetUp() override { Floor(0, 0, 10, 10); }
};

// An obstacle put down in the agent's way after it set off: it walks round it and
// its remaining distance falls to nothing; without the obstacle it walks straight.
struct Detour {
    // The obstacle is created in both cases and merely switched off in one, so the runs differ in
    // nothing else.
    bool obstacleOn;
    float minClearance;  // closest floor distance to the obstacle's centre allowed
    // Catches a detour that is needlessly wide or, without an obstacle, a walk that is not
    // straight.
    float maxClearance;
};

class AgentAroundObstacle : public NavMeshAgentTest, public ::testing::WithParamInterface<Detour> {};

TEST_P(AgentAroundObstacle, ReachesItsDestinationWithRemainingDistanceFallingToZero) {
    NavMeshAgent* agent = Agent({0, 0, -3});
    const Vector3 goal{0, 0, 3};
    ASSERT_TRUE(agent->SetDestination(goal));
    // The path is there as soon as SetDestination returns, with no frame in between: 6 m from z -3
    // to z 3.
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), 6.0f, 0.01f);
    // Lets the agent set off on the straight way first, so the obstacle has to change a walk
    // already under way.
    Frames(5);
    NavMeshObstacle* obstacle = Obstacle({0, 0, 0}, 0.5f);
    obstacle->SetEnabled(GetParam().obstacleOn);

    float closest = 1e9f, last = agent->remainingDistance();
    int frames = 0;
    // The limit of 500 ends the loop if the agent gets stuck; the checks after it then report the
    // failure.
    for (; frames < 500 && agent->remainingDistance() > 0.02f; ++frames) {
        Frame();
        closest = std::min(closest, FloorDistance(Pos(*agent), {0, 0, 0}));
        // From one frame to the next the distance may grow by 1 cm at most, so a jump in it fails
        // even if the agent arrives later.
        EXPECT_LE(agent->remainingDistance(), last + 0.01f) << "frame " << frames;
        last = agent->remainingDistance();
    }
    EXPECT_LE(agent->remainingDistance(), 0.02f);
    // 6 m at 1.5 m/s take 4 s, which is 200 frames. Twice that leaves room for speeding up,
    // braking and the detour.
    EXPECT_LT(frames, 400) << "a 6 m walk at 1.5 m/s";
    EXPECT_NEAR(FloorDistance(Pos(*agent), goal), 0.0f, 0.03f);
    EXPECT_TRUE(agent->hasPath()) << "arriving keeps the path";
    EXPECT_GE(closest, GetParam().minClearance);
    EXPECT_LE(closest, GetParam().maxClearance);
    // Within about 25 degrees of the z axis, so the agent has also turned back after going round
    // the obstacle.
    EXPECT_GT(agent->transform().forward().z, 0.9f) << "turned to where it walked";
}

// With the obstacle the centres must stay 0.5 + 0.2 m apart, less 2 cm of tolerance: 0.68 m.
// Without it the agent has to pass within 5 cm of that same spot, which shows that the obstacle
// really lay in its way.
INSTANTIATE_TEST_SUITE_P(Obstacle, AgentAroundObstacle,
                         ::testing::Values(Detour{true, 0.5f + 0.2f - 0.02f, 2.0f}, Detour{false, 0.0f, 0.05f}));

TEST_F(NavMeshAgentTest, StopsWithinItsStoppingDistanceAndThenWantsToGoNowhere) {
    NavMeshAgent* agent = Agent({-4, 0, 0});
    agent->stoppingDistance = 1.0f;
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    // Read before a single step: the desired velocity has full speed at once, although the actual
    // velocity still has to build up.
    EXPECT_NEAR(agent->desiredVelocity().magnitude(), agent->speed, 1e-3f);
    EXPECT_GT(agent->desiredVelocity().x, 0.99f * agent->speed);
    // 6 s. The 7 m up to the stopping distance take under 5 s at 1.5 m/s, so the agent has come to
    // rest by then.
    Frames(300);
    EXPECT_LE(agent->remainingDistance(), 1.0f);
    EXPECT_GT(agent->remainingDistance(), 0.7f) << "braking starts at the stopping distance";
    EXPECT_EQ(agent->desiredVelocity(), Vector3::zero());
    EXPECT_LT(agent->velocity().magnitude(), 0.01f);
}

// Its remaining distance asked in a frame, and then moved on by code to within its stopping
// distance: the step brakes from where it stands now.
TEST_F(NavMeshAgentTest, MovedWithinItsStoppingDistanceItBrakesInThatStep) {
    NavMeshAgent* agent = Agent({-4, 0, 0});
    agent->stoppingDistance = 1.0f;
    ASSERT_TRUE(agent->SetDestination({-2, 0, 0}));
    Frames(20);
    ASSERT_NEAR(agent->velocity().magnitude(), agent->speed, 0.01f) << "walking at full speed";
    // In 20 frames, 0.4 s, it walks less than 0.6 m of the 2 m, so over 1.4 m are left. The push
    // of 0.8 m brings it inside the stopping distance of 1 m just before the navigation step.
    Frame([&] {
        EXPECT_GT(agent->remainingDistance(), 1.4f);
        agent->transform().SetPosition(Pos(*agent) + Vector3(0.8f, 0, 0));
    });
    // Losing 0.1 m/s within one step of 0.02 s means braking at 5 m/s² or more; a step that still
    // used the distance read before the push would keep full speed.
    EXPECT_LT(agent->velocity().magnitude(), agent->speed - 0.1f);
}

TEST_F(NavMeshAgentTest, DesiredVelocityFollowsTheSpeedSetSinceTheLastStep) {
    NavMeshAgent* agent = Agent({-4, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    Frames(10);
    // No frame passes between setting the speed and reading the desired velocity, here and below,
    // so the getter has to take the current speed into account itself.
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
    // Expected from CalculatePath: partial if the target has floor under it that cannot be
    // reached, invalid if no floor is near the target.
    NavMeshPathStatus status;
};

class UnreachableTarget : public NavMeshAgentTest, public ::testing::WithParamInterface<Unreachable> {};

TEST_P(UnreachableTarget, LeavesNoPathAndAnInfiniteRemainingDistance) {
    // It spans x 28 to 32, while the main floor ends at x 5.
    Floor(30, 0, 4, 4);  // an island nobody can walk to
    NavMeshAgent* agent = Agent({0, 0, 0});
    // The agent is already walking a good path when it gets the bad target, so the refused request
    // has to drop that path and not leave it in use.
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
    // A partial path is refused just like an invalid one.
    EXPECT_FALSE(agent->SetPath(path));
    Frames(30);
    // The allowance of 10 cm covers the speed it still had when its path was dropped.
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
    // Moves the start by 1 m after the path was calculated, so the path's first corner is no
    // longer where the agent stands.
    agent->Warp({-3, 0, -4});
    ASSERT_TRUE(agent->SetPath(path));
    // Measured from the new place: 7 m in x and 8 m in z give about 10.63 m. From the old start it
    // would be 11.31 m.
    EXPECT_NEAR(agent->remainingDistance(), std::hypot(7.0f, 8.0f), 0.02f);
    EXPECT_NEAR(agent->destination().x, 4, 1e-3f);
}

// Held still on its way (as in a queue), it wants to go where it is sent now, as fast as it
// may go now.
struct Resend {
    // Also used as the name of the test case, so it may hold letters, digits and underscores but
    // no spaces.
    const char* what;
    std::function<void(NavMeshAgent&)> change;
    Vector3 wanted;
};

class HeldAgent : public NavMeshAgentTest, public ::testing::WithParamInterface<Resend> {};

TEST_P(HeldAgent, WantsToGoWhereItIsSentNow) {
    NavMeshAgent* agent = Agent({0, 0, 0});
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    // Has to be given again in each frame, before the navigation step, or the agent would start to
    // walk.
    const auto held = [&] { agent->SetVelocity(Vector3::zero()); };
    for (int i = 0; i < 5; ++i) Frame(held);
    GetParam().change(*agent);
    // The agent is still held in these frames, so the new wish must come from the change and not
    // from any movement.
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
    // The destination (4, 0, 0) outlives the warp, and the path now starts at (2, 0, 3).
    EXPECT_NEAR(agent->remainingDistance(), std::hypot(2.0f, 3.0f), 0.01f);

    const Vector3 before = Pos(*agent);
    // A refused warp changes nothing: the agent keeps its place and stays on the mesh.
    EXPECT_FALSE(agent->Warp({50, 0, 0})) << "no floor there";
    EXPECT_EQ(Pos(*agent), before);
    EXPECT_TRUE(agent->isOnNavMesh());

    // Moved far by code: the same as a warp.
    agent->transform().SetPosition({-3, 0, -3});
    // The jump is picked up in the next step. In that step the agent may already walk 1.5 × 0.02 =
    // 0.03 m, hence the wider tolerances.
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
    // Setting a velocity on a disabled agent is allowed but has no effect, neither now nor once it
    // is enabled again below.
    for (int i = 0; i < 20; ++i) Frame([&] { agent->SetVelocity({1, 0, 0}); });
    EXPECT_EQ(Pos(*agent), before);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->SetDestination({4, 0, 0}));
    EXPECT_EQ(agent->remainingDistance(), std::numeric_limits<float>::infinity());

    // Enabling finds the floor again but does not bring back the old destination; the agent stands
    // still until it is sent somewhere.
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    Frames(10);
    EXPECT_LT(FloorDistance(Pos(*agent), before), 1e-4f);
}

// Three starts: 0.6 m above the floor it is set down, 0.5 m past the edge at x 5 it is pulled in,
// and 35 m away it stays where it was put and refuses destinations.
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
    // Keeps the walk from turning the agent, so its rotation can be compared exactly at the end.
    agent->updateRotation = false;
    // 50 frames make 1 s, so the distance walked equals the velocity. A set velocity applies in
    // full from the first frame, with no speeding up.
    for (int i = 0; i < 50; ++i) Frame([&] { agent->SetVelocity({1, 0, 0.5f}); });
    EXPECT_NEAR(Pos(*agent).x, 1.0f, 1e-3f);
    EXPECT_NEAR(Pos(*agent).z, 0.5f, 1e-3f);
    EXPECT_EQ(agent->velocity(), Vector3(1, 0, 0.5f));
    EXPECT_EQ(agent->transform().rotation(), Quaternion::identity());
    // Pushed at the floor's edge it stops there.
    for (int i = 0; i < 150; ++i) Frame([&] { agent->SetVelocity({4, 0, 0}); });
    // 3 s at 4 m/s would be 12 m, but the edge is only 4 m away.
    EXPECT_NEAR(Pos(*agent).x, 5.0f, 0.1f);
    EXPECT_TRUE(agent->isOnNavMesh());
}

// Walking one way at a set velocity it comes to face that way; turned away then, by code or with
// its parent, it turns to face that way again as it walks on.
TEST_F(NavMeshAgentTest, AWalkerTurnedAwayFacesWhereItGoesAgain) {
    struct Case {
        const char* what;
        std::function<void(NavMeshAgent&)> turnAway;
    };
    const std::vector<Case> cases = {
        {"by code", [](NavMeshAgent& a) { a.transform().SetRotation(Quaternion::AngleAxis(-90, Vector3::up())); }},
        {"with its parent",  // its own rotation stays as it was
         [&](NavMeshAgent& a) {
             // The carrier is put at the agent's place before it becomes the parent, so turning it
             // turns the agent on the spot instead of swinging it around another point.
             Transform& carrier = world.CreateGameObject("Carrier")->transform();
             carrier.SetPosition(a.transform().position());
             a.transform().SetParent(&carrier);
             carrier.SetRotation(Quaternion::AngleAxis(180, Vector3::up()));
         }},
    };
    // The first agent stays in the world, so the second walks 3 m to the side of it.
    float lane = -3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshAgent* agent = Agent({-4, 0, lane});
        lane += 3;
        const auto walk = [&](int frames) {
            for (int i = 0; i < frames; ++i) Frame([&] { agent->SetVelocity({1, 0, 0}); });
        };
        // A new agent faces along z and has to turn 90 degrees to face along x. All the walking of
        // a case, 161 frames at 1 m/s, is about 3.2 m and stays on the floor.
        walk(60);
        EXPECT_NEAR(agent->transform().forward().x, 1.0f, 1e-3f);
        Frame([&] {
            c.turnAway(*agent);
            agent->SetVelocity({1, 0, 0});
        });
        // The turn back is gradual: after one step the agent is still within about 8 degrees of
        // the opposite direction.
        EXPECT_LT(agent->transform().forward().x, -0.99f) << "one step of a turn";
        walk(100);
        EXPECT_GT(agent->transform().forward().x, 0.999f);
    }
}

// An agent that leaves the crowd for good leaves no trace where it stood, in a walker's way; one
// that joins in the frame another leaves, before or while that one meets the walker, walks on as
// the one that left would, put where it joins with its way to go.
TEST(NavMeshAgentJoining, WalksAsOneWarpedThereWould) {
    struct Run {
        // Positions after each step; the newcomer's list starts at the frame it joins.
        std::vector<Vector3> walker, newcomer;
    };
    // Plays the same scene in a fresh world. If joined is true, the leaver is disabled and a new
    // agent is added in its stead; otherwise the leaver itself is warped to that place, which
    // gives the walk to compare with.
    const auto run = [](bool joined, int joinAt) {
        World world;
        auto* floor = world.CreateGameObject("Floor")->AddComponent<NavMeshSurface>();
        floor->center = {0, -0.05f, 0};
        floor->size = {10, 0.1f, 10};
        const auto agentAt = [&](Vector3 at, Quaternion facing) {
            GameObject* go = world.CreateGameObject("Agent");
            go->transform().SetPosition(at);
            go->transform().SetRotation(facing);
            return go->AddComponent<NavMeshAgent>();
        };
        NavMeshAgent* walker = agentAt({-4, 0, 0}, Quaternion::identity());
        NavMeshAgent* leaver = agentAt({3, 0, 0.1f}, Quaternion::identity());
        // Far from the others while it walks, and gone before the walker comes by.
        NavMeshAgent* past = joined ? agentAt({0, 0, 1.1f}, Quaternion::identity()) : nullptr;
        world.Step(0.02);
        EXPECT_TRUE(walker->SetDestination({4, 0, 0}));
        EXPECT_TRUE(leaver->SetDestination({-4, 0, 0.3f}));
        if (past) EXPECT_TRUE(past->SetDestination({0, 0, -4}));
        const Vector3 from{1.5f, 0, -0.2f}, to{-4, 0, -0.5f};
        const Quaternion facing = Quaternion::AngleAxis(-100, Vector3::up());
        NavMeshAgent* newcomer = leaver;
        Run r;
        for (int f = 0; f < 300; ++f) {
            // After 0.6 s the walker has gone 0.9 m at most and is still over 3 m away. This agent
            // exists in the joined run alone, so anything it left behind would make the two runs
            // differ.
            if (past && f == 30) {
                EXPECT_LT(std::fabs(past->transform().position().z), 0.45f) << "in the walker's way";
                past->SetEnabled(false);
            }
            if (f == joinAt) {
                if (joined) {
                    leaver->SetEnabled(false);
                    newcomer = agentAt(from, facing);
                } else {
                    // Gives the leaver the heading that the new agent starts with in the other
                    // run.
                    leaver->transform().SetRotation(facing);
                    EXPECT_TRUE(leaver->Warp(from));
                }
                EXPECT_TRUE(newcomer->SetDestination(to));
            }
            world.Step(0.02);
            r.walker.push_back(walker->transform().position());
            if (f >= joinAt) r.newcomer.push_back(newcomer->transform().position());
        }
        return r;
    };
    // Distance over the floor, ignoring height.
    const auto flat = [](Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
    // Walker and leaver start 7 m apart and close in at 3 m/s at most. At frame 40 more than 4 m
    // lie between them; at frame 100 it can be as little as 1 m.
    for (int at : {40, 100}) {
        SCOPED_TRACE(::testing::Message() << "frame " << at);
        const Run joined = run(true, at), warped = run(false, at);
        // Compared exactly and frame by frame, because a tolerance could hide a slight push from
        // an agent that has left.
        EXPECT_EQ(joined.walker, warped.walker);
        EXPECT_EQ(joined.newcomer, warped.newcomer);
        ASSERT_FALSE(joined.newcomer.empty());
        EXPECT_LT(flat(joined.newcomer.back(), {-4, 0, -0.5f}), 0.1f) << "and arrived";
        EXPECT_LT(flat(joined.walker.back(), {4, 0, 0}), 0.1f);
    }
}

TEST_F(NavMeshAgentTest, AgentsMeetingHeadOnPassWithoutOverlapping) {
    // Their lines lie 10 cm apart but their bodies need 40 cm, so going straight on would make
    // them overlap.
    NavMeshAgent* a = Agent({-4, 0, 0.05f}, "A");
    NavMeshAgent* b = Agent({4, 0, -0.05f}, "B");
    ASSERT_TRUE(a->SetDestination({4, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-4, 0, 0}));
    float closest = 1e9f;
    // 8 s for a walk of 8 m, which takes 5.3 s at full speed; the rest is for stepping aside.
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
