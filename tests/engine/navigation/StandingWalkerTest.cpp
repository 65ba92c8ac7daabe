// A walker standing still is pushed aside by whatever comes onto it, however it comes, and one
// held still steers by what is in front of it now; a push passes down a row of them within the
// step; lifted with what carries it, it is put back down.
#include <functional>
#include <string>

#include "tests/engine/navigation/NavigationFixture.h"

namespace engine::testing {
namespace {

class StandingWalkerTest : public NavigationTest {
public:
    void SetUp() override {
        Floor(0, 0, 10, 10);
        Floor(0, 0, 3, 3, 2.5f, "Loft");
    }
    NavMeshObstacle* Make(Vector3 at) { return Obstacle(at, 0.4f); }
    GameObject* Carrier() { return world.CreateGameObject("Carrier"); }
};

constexpr Vector3 kOnTheWalker{0.1f, 0, 0};

struct Arrival {
    const char* what;
    // Sets the obstacle up away from the walker at the origin, and brings it onto it.
    std::function<NavMeshObstacle*(StandingWalkerTest&)> setUp;
    std::function<void(NavMeshObstacle&)> bring;
};

class ObstacleOntoAStandingWalker : public StandingWalkerTest, public ::testing::WithParamInterface<Arrival> {};

TEST_P(ObstacleOntoAStandingWalker, PushesItAside) {
    NavMeshAgent* walker = Agent({0, 0, 0});
    NavMeshObstacle* obstacle = GetParam().setUp(*this);
    Frames(10);
    const Vector3 stood = Pos(*walker);
    EXPECT_LT(FloorDistance(stood, {0, 0, 0}), 1e-4f);
    Frames(10);
    EXPECT_EQ(Pos(*walker), stood) << "nothing near: it stands";
    GetParam().bring(*obstacle);
    Frame();
    EXPECT_NE(Pos(*walker), stood) << "pushed in the step it came, after the long rest";
    Frames(19);
    EXPECT_GT(FloorDistance(Pos(*walker), Pos(*obstacle)), 0.4f + walker->radius - 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, ObstacleOntoAStandingWalker,
    ::testing::Values(
        Arrival{"SwitchedOn",
                [](StandingWalkerTest& t) {
                    NavMeshObstacle* o = t.Make(kOnTheWalker);
                    o->SetEnabled(false);
                    return o;
                },
                [](NavMeshObstacle& o) { o.SetEnabled(true); }},
        Arrival{"Moved", [](StandingWalkerTest& t) { return t.Make({3, 0, 3}); },
                [](NavMeshObstacle& o) { o.transform().SetPosition(kOnTheWalker); }},
        // The walker stands on a corner of the crowd's grid cells; this comes over the corner.
        Arrival{"MovedFromAcrossACellCorner", [](StandingWalkerTest& t) { return t.Make({3, 0, 3}); },
                [](NavMeshObstacle& o) { o.transform().SetPosition({-0.1f, 0, -0.1f}); }},
        // Enough others far off that the crowd's grid had to grow meanwhile.
        Arrival{"MovedAfterACrowdCame",
                [](StandingWalkerTest& t) {
                    for (int i = 0; i < 70; ++i) t.Make({-4.5f + float(i % 10) * 0.9f, 0, 4.5f - float(i / 10) * 0.5f});
                    return t.Make({3, 0, 3});
                },
                [](NavMeshObstacle& o) { o.transform().SetPosition(kOnTheWalker); }},
        Arrival{"CarriedByItsParent",
                [](StandingWalkerTest& t) {
                    NavMeshObstacle* o = t.Make({3, 0, 3});
                    o->transform().SetParent(&t.Carrier()->transform());
                    return o;
                },
                [](NavMeshObstacle& o) { o.transform().parent()->SetPosition(kOnTheWalker - Vector3(3, 0, 3)); }},
        // Up on the loft it is out of the walker's reach until it stands tall enough.
        Arrival{"GrownDownFromTheLoft", [](StandingWalkerTest& t) { return t.Make(kOnTheWalker + Vector3(0, 2.5f, 0)); },
                [](NavMeshObstacle& o) { o.height = 4.0f; }}),
    [](const ::testing::TestParamInfo<Arrival>& info) { return std::string(info.param.what); });

// A walker held still on its way, as in a queue, works out its way round what stands in front of
// it as that is now: moved across a cell's edge, lifted within its cell, gone, or grown wider.
struct Change {
    const char* what;
    std::function<void(NavMeshObstacle&)> make;
    float side;  // which way it then wants to go round, across its way: -1, +1, or 0 straight on
};

class HeldWalkerInFrontOfAnObstacle : public StandingWalkerTest, public ::testing::WithParamInterface<Change> {};

TEST_P(HeldWalkerInFrontOfAnObstacle, SteersByWhatIsThereNow) {
    NavMeshAgent* walker = Agent({0, 0, 0});
    ASSERT_TRUE(walker->SetDestination({4, 0, 0}));
    NavMeshObstacle* obstacle = Make({0.9f, 0, 0.15f});
    const auto held = [&] { walker->SetVelocity(Vector3::zero()); };
    for (int i = 0; i < 10; ++i) Frame(held);
    EXPECT_LT(FloorDistance(Pos(*walker), {0, 0, 0}), 1e-6f);
    const Vector3 before = walker->desiredVelocity();
    EXPECT_LT(before.z, -0.1f) << "round the side it leaves free";
    GetParam().make(*obstacle);
    for (int i = 0; i < 4; ++i) Frame(held);
    const Vector3 wanted = walker->desiredVelocity();
    if (std::string(GetParam().what) != "Unchanged") {
        EXPECT_NE(wanted, before);
    }
    EXPECT_GT(wanted.x, 0.1f);
    if (GetParam().side == 0)
        EXPECT_NEAR(wanted.z, 0.0f, 1e-3f);
    else
        EXPECT_GT(wanted.z * GetParam().side, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HeldWalkerInFrontOfAnObstacle,
    ::testing::Values(Change{"Unchanged", [](NavMeshObstacle&) {}, -1},
                      Change{"MovedToTheOtherSide", [](NavMeshObstacle& o) { o.transform().SetPosition({0.9f, 0, -0.15f}); }, 1},
                      Change{"SwitchedOff", [](NavMeshObstacle& o) { o.SetEnabled(false); }, 0},
                      Change{"LiftedOntoTheLoft", [](NavMeshObstacle& o) { o.transform().SetPosition({0.9f, 2.5f, 0.15f}); }, 0},
                      Change{"Widened", [](NavMeshObstacle& o) { o.radius = 0.6f; }, -1}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.what); });

// Three in a row: the last to come pushes the middle one into the first, which gives way in the
// same step, though it touched nobody when its turn came.
TEST_F(StandingWalkerTest, APushPassesDownARowInOneStep) {
    NavMeshAgent* first = Agent({0, 0, 0});
    NavMeshAgent* middle = Agent({0.41f, 0, 0}, "Middle");
    Frames(10);
    EXPECT_LT(FloorDistance(Pos(*first), {0, 0, 0}), 1e-6f);
    EXPECT_LT(FloorDistance(Pos(*middle), {0.41f, 0, 0}), 1e-6f) << "not quite touching";
    Agent({0.61f, 0, 0}, "Last");
    Frame();
    EXPECT_LT(Pos(*first).x, -0.01f);
}

// Raised a little by its parent, where the mesh puts it back where it stood: it stands there
// again, not where the parent took it.
TEST_F(StandingWalkerTest, LiftedWithItsParentItIsPutBackOnTheFloor) {
    GameObject* carrier = Carrier();
    NavMeshAgent* walker = Agent({1, 0, 1});
    walker->transform().SetParent(&carrier->transform());
    Frames(5);
    const Vector3 stood = Pos(*walker);
    carrier->transform().SetPosition({0, 0.2f, 0});
    Frame();
    EXPECT_LT(Vector3::Distance(Pos(*walker), stood), 1e-5f);
}

}  // namespace
}  // namespace engine::testing
