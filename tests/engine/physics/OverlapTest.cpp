/*
 * Checks when a trigger reports a shape entering it, by running a table of poses just short of and
 * just past contact. Each row gets its own World, so no row inherits overlaps from another. A cube
 * trigger carries a Listener, a kinematic mover gets its pose and then its collider from the row's
 * factory, and after two steps the cube's log must match the row exactly.
 */
#include <functional>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// Whether a kinematic shape placed next to a 2 m trigger cube at the origin enters it: the
// trigger test works on the exact surfaces, within a centimetre either way.
struct ShapeCase {
    const char* name;
    // Adds the collider under test to the mover; Ball, Upright, Lying and Crate fit here.
    std::function<Collider*(GameObject&)> make;
    Vector3 position;
    Vector3 euler;  // of the mover
    float zoneYaw;  // of the cube
    bool enters;
};

Collider* Ball(GameObject& go) {
    auto* s = go.AddComponent<SphereCollider>();
    s->radius = 0.5f;
    return s;
}
Collider* Pill(GameObject& go, int direction) {
    auto* c = go.AddComponent<CapsuleCollider>();
    c->radius = 0.3f;
    // The height includes both caps: 3.0 / 2 - 0.3 = 1.2.
    c->height = 3.0f;  // cap centres 1.2 m either side
    c->direction = direction;
    return c;
}
Collider* Upright(GameObject& go) { return Pill(go, 1); }
Collider* Lying(GameObject& go) { return Pill(go, 0); }
// Keeps the default size, which the corner figures below take as 1 m: turned 45 degrees, it
// reaches 0.707 m from its centre.
Collider* Crate(GameObject& go) { return go.AddComponent<BoxCollider>(); }

// In the last row the crate's lower edge lies at z 2.1 - 0.707 = 1.393 and the cube's upright edge
// at 1.414, so the crossing edges overlap by about 2 cm.
const ShapeCase kCases[] = {
    {"sphere beside a face", Ball, {1.49f, 0, 0}, {}, 0, true},
    {"sphere off a face", Ball, {1.51f, 0, 0}, {}, 0, false},
    {"sphere by an edge", Ball, {1.33f, 1.33f, 0}, {}, 0, true},      // 0.47 m from the edge
    {"sphere off an edge", Ball, {1.37f, 1.37f, 0}, {}, 0, false},    // 0.52 m
    {"sphere inside", Ball, {0.2f, 0, 0}, {}, 0, true},
    {"sphere by a turned cube's edge", Ball, {1.9f, 0, 0}, {}, 45, true},  // the edge at 1.414
    {"sphere off a turned cube", Ball, {1.93f, 0, 0}, {}, 45, false},
    {"capsule's cap by an edge", Upright, {1.2f, 2.3f, 0}, {}, 0, true},     // 0.22 m
    {"capsule's cap off an edge", Upright, {1.29f, 2.4f, 0}, {}, 0, false},  // 0.35 m
    {"lying capsule on top", Lying, {0, 1.29f, 0}, {}, 0, true},
    {"lying capsule above", Lying, {0, 1.31f, 0}, {}, 0, false},
    {"slanted capsule's side by an edge", Upright, {1.2f, 1.2f, 0}, {0, 0, 45}, 0, true},   // 0.28 m
    {"slanted capsule's side off an edge", Upright, {1.23f, 1.23f, 0}, {0, 0, 45}, 0, false},  // 0.33 m
    {"capsule through the cube", Lying, {0, 0.5f, 0.5f}, {0, 30, 0}, 0, true},
    {"turned box's corner in", Crate, {1.69f, 0, 0}, {0, 45, 0}, 0, true},    // corner at 0.983
    {"turned box's corner out", Crate, {1.72f, 0, 0}, {0, 45, 0}, 0, false},  // 1.013
    {"two turned boxes edge to edge", Crate, {0, 0, 2.1f}, {45, 0, 0}, 45, true},
};

TEST(TriggerShapes, OverlapFollowsTheExactSurfaces) {
    for (const ShapeCase& k : kCases) {
        SCOPED_TRACE(k.name);
        World w;
        auto* zone = w.CreateGameObject("Zone");
        zone->transform().SetRotation(Quaternion::Euler(0, k.zoneYaw, 0));
        auto* cube = zone->AddComponent<BoxCollider>();
        cube->size = {2, 2, 2};
        cube->isTrigger = true;
        auto* ears = zone->AddComponent<Listener>();
        auto* mover = w.CreateGameObject("Mover");
        mover->transform().SetPosition(k.position);
        mover->transform().SetRotation(Quaternion::Euler(k.euler));
        mover->AddComponent<Rigidbody>()->isKinematic = true;
        k.make(*mover);
        // The second step finds the same overlap again: a repeated enter, or an exit, would add a
        // line to the log and fail the comparison.
        for (int i = 0; i < 2; ++i) w.Step(0.02);
        EXPECT_EQ(ears->Take(), k.enters ? Log{"enter Mover"} : Log{});
    }
}

}  // namespace
}  // namespace physics_test
