// What a walker's check makes of what its sphere meets: the player, other passengers, crew
// and step cubes, each told by the first component of its kind on the object.
#include <gtest/gtest.h>

#include <functional>

#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/MoveOnAisleBehavior.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/UserPassenger.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

struct Met {
    const char* what;
    std::function<void(engine::GameObject&)> make;  // of the object beside the walker
    bool user;
    std::size_t passengers, crew, cubes;
};

// A walking passenger at the origin, as its start step leaves it.
MoveOnAisleBehavior* Walker(RuntimeWorld& w) {
    Passenger* me = w.AddPerson("Walker");
    me->gameObject().AddComponent<engine::CapsuleCollider>()->center = {0, 1, 0};
    auto* walk = me->gameObject().AddComponent<MoveOnAisleBehavior>();
    walk->myPerson = me;
    return walk;
}

// A body just ahead of the walker, where its check meets it.
engine::GameObject& Ahead(engine::GameObject& go) {
    go.transform().SetPosition({0, 0, 0.3f});
    auto* capsule = go.AddComponent<engine::CapsuleCollider>();
    capsule->center = {0, 1, 0};
    capsule->radius = 0.2f;
    return go;
}

class AisleWalkCheck : public ::testing::TestWithParam<Met> {};

TEST_P(AisleWalkCheck, TellsWhatItMeetsByKind) {
    const Met& m = GetParam();
    RuntimeWorld w;
    MoveOnAisleBehavior* walk = Walker(w);
    engine::GameObject* other = &Ahead(*w.world.CreateGameObject("Other"));
    m.make(*other);
    walk->DetectCollisions();
    EXPECT_EQ(walk->hitByUser, m.user) << m.what;
    EXPECT_EQ(walk->collidedPassengers.size(), m.passengers) << m.what;
    EXPECT_EQ(walk->collidedCrewMembers.size(), m.crew) << m.what;
    EXPECT_EQ(walk->collidedStepCubes.size(), m.cubes) << m.what;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AisleWalkCheck,
    ::testing::Values(
        Met{"nobody", [](engine::GameObject&) {}, false, 0, 0, 0},
        Met{"a passenger", [](engine::GameObject& go) { go.AddComponent<Passenger>(); }, false, 1, 0, 0},
        Met{"a crew member", [](engine::GameObject& go) { go.AddComponent<CrewMember>(); }, false, 0, 1, 0},
        Met{"the player", [](engine::GameObject& go) { go.AddComponent<UserPassenger>(); }, true, 0, 0, 0},
        Met{"a passenger and, after it, the player",
            [](engine::GameObject& go) {
                go.AddComponent<Passenger>();
                go.AddComponent<UserPassenger>();
            },
            true, 0, 0, 0},
        Met{"a crew member and, after it, a passenger",
            [](engine::GameObject& go) {
                go.AddComponent<CrewMember>();
                go.AddComponent<Passenger>();
            },
            false, 1, 0, 0},
        Met{"a step cube", [](engine::GameObject& go) { go.SetName("StepCube (P)"); }, false, 0, 0, 1},
        Met{"a copy of the cabin's step cube, on a layer of its own",
            [](engine::GameObject& go) {
                constexpr int kCubeLayer = 21;  // no person's
                engine::GameObject* cube = engine::World::Current().CreateGameObject("StepCube");
                cube->SetLayer(kCubeLayer);
                cube->transform().SetPosition({0, -50, 0});
                go.SetName("StepCube (P)");
                go.SetLayer(kCubeLayer);
            },
            false, 0, 0, 1}));

TEST(AisleWalkCheckAgain, TheKindsFollowTheComponentsOfWhatTheSameWalkerMeets) {
    // One walker checks again and again beside an object whose components change, and at
    // last beside a new object where the old one was: every check tells the kinds anew.
    RuntimeWorld w;
    MoveOnAisleBehavior* walk = Walker(w);
    engine::GameObject* other = nullptr;
    auto place = [&] { other = &Ahead(*w.world.CreateGameObject("Other")); };
    place();
    struct Check {
        const char* change;
        std::function<void()> apply;
        bool user;
        std::size_t passengers, crew;
    } checks[] = {
        {"nobody yet", [] {}, false, 0, 0},
        {"a passenger joins", [&] { other->AddComponent<Passenger>(); }, false, 1, 0},
        {"then the player", [&] { other->AddComponent<UserPassenger>(); }, true, 0, 0},
        {"the player leaves",
         [&] {
             w.world.Destroy(other->GetComponent<UserPassenger>());
             w.Step();
         },
         false, 1, 0},
        {"another object, a crew member, in its place",
         [&] {
             w.world.Destroy(other);
             w.Step();
             place();
             other->AddComponent<CrewMember>();
         },
         false, 0, 1},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.change);
        c.apply();
        walk->DetectCollisions();
        EXPECT_EQ(walk->hitByUser, c.user);
        EXPECT_EQ(walk->collidedPassengers.size(), c.passengers);
        EXPECT_EQ(walk->collidedCrewMembers.size(), c.crew);
    }
}

TEST(AisleWalkCheckAgain, AStopFollowsTheObstacleAndWalkOfThePersonAhead) {
    // The person ahead, between the walker and its goal, stands in the way while its obstacle
    // is on or it walks the same way; each check must see what it has now.
    RuntimeWorld w;
    MoveOnAisleBehavior* walk = Walker(w);
    engine::GameObject* goal = w.world.CreateGameObject("AislePlace");
    goal->transform().SetPosition({0, 0, 5});
    walk->currentDestination = goal;
    Passenger* ahead = Ahead(*w.world.CreateGameObject("Ahead")).AddComponent<Passenger>();
    engine::NavMeshObstacle* obstacle = nullptr;
    MoveOnAisleBehavior* aheadWalk = nullptr;
    struct Check {
        const char* change;
        std::function<void()> apply;
        bool stopped;
    } checks[] = {
        {"neither standing nor walking", [] {}, false},
        {"stands as an obstacle", [&] { obstacle = ahead->gameObject().AddComponent<engine::NavMeshObstacle>(); }, true},
        {"its obstacle off", [&] { obstacle->SetEnabled(false); }, false},
        {"walks to the same place",
         [&] {
             aheadWalk = ahead->gameObject().AddComponent<MoveOnAisleBehavior>();
             aheadWalk->currentDestination = goal;
         },
         true},
        {"its walk ends", [&] { w.world.Destroy(aheadWalk); }, false},
        {"its walk gone, the obstacle on again",
         [&] {
             w.Step();
             obstacle->SetEnabled(true);
         },
         true},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.change);
        c.apply();
        walk->DetectCollisions();
        ASSERT_EQ(walk->collidedPassengers.size(), 1u);
        EXPECT_EQ(walk->stopped, c.stopped);
    }
}

// A walker that shows the turn it would make toward its destination.
class TurnProbe : public MoveOnAisleBehavior {
public:
    using MoveOnAisleBehavior::AngleToDestination;
};

TEST(AisleWalkTurn, TheAngleToTheDestinationFollowsEveryChangeOfBodyOrGoal) {
    // Kept while nothing moved: whatever moves, the next answer must be the new one.
    RuntimeWorld w;
    engine::GameObject* body = w.world.CreateGameObject("Walker");
    auto* walk = body->AddComponent<TurnProbe>();
    engine::GameObject* goal = w.world.CreateGameObject("AislePlace");
    engine::GameObject* other = w.world.CreateGameObject("OtherPlace");
    goal->transform().SetPosition({1, 0, 1});
    other->transform().SetPosition({-2, 0, 1});
    walk->currentDestination = goal;
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"nothing", [] {}},
        {"the body moves", [&] { body->transform().SetPosition({0, 0, 2}); }},
        {"the body turns", [&] { body->transform().SetRotation(engine::Quaternion::Euler(0, 30, 0)); }},
        {"the goal moves", [&] { goal->transform().SetPosition({3, 0, 0}); }},
        {"another goal", [&] { walk->currentDestination = other; }},
        {"a signed zero", [&] { body->transform().SetPosition({-0.0f, 0, 2}); }},
    };
    EXPECT_FLOAT_EQ(walk->AngleToDestination(), 45.0f);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        const engine::GameObject* d = walk->currentDestination.get();
        EXPECT_EQ(walk->AngleToDestination(), SignedAngleTo(body->transform(), d->transform().position()));
    }
    walk->currentDestination.reset();
    EXPECT_EQ(walk->AngleToDestination(), 0.0f);
}

}  // namespace
