// A collider marked by the ray that met it reads as still until anything about it that a
// query sees changes, or it leaves the world, even for a moment.
#include <functional>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

struct Change {
    const char* what;
    std::function<void(CapsuleCollider&)> change;
    bool still;  // after the change and the next step
};

class ColliderMark : public PhysicsTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ColliderMark, StaysStillUntilWhatTheQueriesSeeChanges) {
    auto* person = Make<CapsuleCollider>("Person", {0, 0, 3}, Body::Kinematic);
    person->center = {0, 1, 0};
    person->radius = 0.3f;
    person->gameObject().SetLayer(Layers::NameToLayer("Person"));
    Make("Other", {5, 0, 0});
    Frames(2);  // placed by the first step, new to it
    const std::uint32_t people = Layers::GetMask("Person");
    PhysicsWorld::ColliderMark met;
    EXPECT_FALSE(physics().Raycast({0, 1, 0}, Vector3::forward(), 2.0f, people, met)) << "short of it";
    EXPECT_FALSE(physics().StillSince(met)) << "nothing marked";
    ASSERT_TRUE(physics().Raycast({0, 1, 0}, Vector3::forward(), 5.0f, people, met));
    EXPECT_EQ(met.collider.get(), person);
    Frames(3);
    EXPECT_TRUE(physics().StillSince(met)) << "steps alone change nothing";

    GetParam().change(*person);
    Frames();
    EXPECT_EQ(physics().StillSince(met), GetParam().still) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ColliderMark,
    ::testing::Values(
        Change{"another collider moves", [](CapsuleCollider& c) { c.world().Find("Other")->transform().SetPosition({5, 0, 1}); },
               true},
        Change{"set where it already is", [](CapsuleCollider& c) { c.transform().SetPosition({0, 0, 3}); }, true},
        Change{"moved a millimetre", [](CapsuleCollider& c) { c.transform().SetPosition({0, 0, 3.001f}); }, false},
        Change{"turned", [](CapsuleCollider& c) { c.transform().Rotate(Vector3::up(), 10.0f); }, false},
        Change{"widened", [](CapsuleCollider& c) { c.radius = 0.35f; }, false},
        Change{"made a trigger", [](CapsuleCollider& c) { c.isTrigger = true; }, false},
        Change{"to another layer", [](CapsuleCollider& c) { c.gameObject().SetLayer(Layers::NameToLayer("Player")); },
               false},
        Change{"off and on again", [](CapsuleCollider& c) {
                   c.SetEnabled(false);
                   c.SetEnabled(true);
               }, false},
        Change{"its object off", [](CapsuleCollider& c) { c.gameObject().SetActive(false); }, false},
        Change{"destroyed", [](CapsuleCollider& c) { c.world().Destroy(&c.gameObject()); }, false},
        Change{"made dynamic", [](CapsuleCollider& c) { c.gameObject().GetComponent<Rigidbody>()->isKinematic = false; },
               false}));

}  // namespace
}  // namespace physics_test
