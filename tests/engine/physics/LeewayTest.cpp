// A trigger pair whose sides moved less than the leeway of its last exact test keeps that
// test's answer: the leeway must never let a change of the answer go unseen.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/detail/Overlap.h"
#include "engine/physics/detail/Shapes.h"

namespace physics_test {
namespace {

using namespace engine::physics_detail;
using Kind = ColliderGeometry::Kind;

ColliderGeometry Shape(Kind kind) {
    ColliderGeometry g;
    g.kind = kind;
    g.halfExtents = {0.6f, 0.4f, 0.9f};
    g.radius = 0.3f;
    g.halfHeight = kind == Kind::Capsule ? 0.5f : 0;
    return g;
}

// How far a point of the shape can get from where it was when the shape is moved by `step`
// and turned by `angle` about its centre.
float Reach(const ColliderGeometry& g) {
    if (g.kind == Kind::Box) return g.halfExtents.magnitude();
    return g.kind == Kind::Capsule ? g.halfHeight : 0.0f;
}

TEST(TriggerLeeway, NoMoveWithinItChangesTheExactAnswer) {
    struct Pairing {
        Kind a, b;
    };
    const Pairing pairings[] = {{Kind::Box, Kind::Capsule}, {Kind::Capsule, Kind::Box}, {Kind::Box, Kind::Sphere},
                                {Kind::Capsule, Kind::Capsule}, {Kind::Sphere, Kind::Capsule}};
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto turn = [&](float most) {
        btVector3 axis(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        return btQuaternion(axis.length2() > 0 ? axis.normalized() : btVector3(0, 1, 0), uniform(-most, most));
    };
    for (const Pairing& p : pairings) {
        const ColliderGeometry a = Shape(p.a), b = Shape(p.b);
        int held = 0, touching = 0, apart = 0;
        for (int pose = 0; pose < 400; ++pose) {
            const btVector3 at(uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f));
            const btTransform pa(turn(3.14f), at);
            const btTransform pb(turn(3.14f), btVector3(0, 0, 0));
            float leeway = 0;
            const bool was = Overlap(a, pa, b, pb, leeway);
            ASSERT_EQ(was, Overlap(a, pa, b, pb)) << "pose " << pose;
            leeway -= 1e-3f;
            if (leeway <= 0) continue;
            ++(was ? touching : apart);
            for (int move = 0; move < 20; ++move) {
                // Shares of the leeway for each side's step and turn, the four together under it.
                float share[4] = {uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0, 1)};
                const float sum = share[0] + share[1] + share[2] + share[3];
                for (float& s : share) s *= 0.999f * leeway / sum;
                auto moved = [&](const btTransform& t, const ColliderGeometry& g, float step, float turnBy) {
                    btVector3 dir(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
                    dir = dir.length2() > 0 ? dir.normalized() : btVector3(1, 0, 0);
                    const float reach = Reach(g);
                    // A turn by angle w moves a point r from the centre by at most w r.
                    const float angle = reach > 0 ? turnBy / reach : 3.14f;
                    btTransform out = t;
                    out.setOrigin(t.getOrigin() + dir * step);
                    out.setRotation(turn(angle) * t.getRotation());
                    return out;
                };
                const btTransform ma = moved(pa, a, share[0], share[1]);
                const btTransform mb = moved(pb, b, share[2], share[3]);
                EXPECT_EQ(Overlap(a, ma, b, mb), was) << "pose " << pose << " move " << move;
                ++held;
            }
        }
        // Leeways are found, both ways, for the tests above to mean something.
        EXPECT_GT(touching, 20);
        EXPECT_GT(apart, 20);
        EXPECT_GT(held, 800);
    }
}

// A capsule wandering in small steps and turns in and out of a trigger box is heard entering
// and leaving on the very steps the exact test says, though most steps are not tested.
TEST(TriggerLeeway, AWandererIsHeardOnTheStepsItCrosses) {
    World world;
    auto* zoneObject = world.CreateGameObject("Zone");
    zoneObject->transform().SetRotation(Quaternion::Euler(0, 30, 0));
    auto* zone = zoneObject->AddComponent<BoxCollider>();
    zone->size = {1.2f, 0.8f, 1.8f};
    zone->isTrigger = true;
    auto* ears = zoneObject->AddComponent<Listener>();
    auto* walker = world.CreateGameObject("Walker");
    walker->AddComponent<Rigidbody>()->isKinematic = true;
    auto* capsule = walker->AddComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.6f;

    std::mt19937 random(3);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    Vector3 at{1.6f, 0, 0};
    Vector3 goal = at;
    float tilt = 0;
    bool inside = false;
    int crossings = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        // Shuffles towards a spot in or about the box, a new one once there.
        if ((goal - at).magnitude() < 0.05f) goal = {uniform(-1.6f, 1.6f), uniform(-1.2f, 1.2f), uniform(-1.6f, 1.6f)};
        const Vector3 wobble{uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f)};
        at = at + ((goal - at).normalized() + wobble).normalized() * uniform(0.002f, 0.03f);
        tilt = std::clamp(tilt + uniform(-2.0f, 2.0f), -60.0f, 60.0f);
        walker->transform().SetPosition(at);
        walker->transform().SetRotation(Quaternion::Euler(tilt, frame * 0.5f, 0));
        world.Step(0.02);
        const btTransform zonePose(ToBt(zoneObject->transform().rotation()), ToBt(zoneObject->transform().position()));
        const btTransform walkerPose(ToBt(walker->transform().rotation()), ToBt(walker->transform().position()));
        ColliderGeometry box;
        box.halfExtents = {0.6f, 0.4f, 0.9f};
        ColliderGeometry pill;
        pill.kind = Kind::Capsule;
        pill.radius = 0.3f;
        pill.halfHeight = 0.5f;
        const bool now = Overlap(box, zonePose, pill, walkerPose);
        Log expected;
        if (now != inside) expected.push_back(now ? "enter Walker" : "exit Walker");
        crossings += now != inside;
        inside = now;
        ASSERT_EQ(ears->Take(), expected) << "frame " << frame;
    }
    EXPECT_GT(crossings, 10);
}

// Zones made solid and triggers again, over and over, while a mover passes through them:
// each hears the mover while it is a trigger and they overlap, and nothing else, though the
// pairs of a solid zone are not looked at (and their records go) until it is a trigger again.
TEST(TriggerLeeway, ZonesHeardOnlyWhileTriggers) {
    World world;
    std::vector<BoxCollider*> zones;
    std::vector<Listener*> ears;
    for (int k = 0; k < 4; ++k) {
        auto* go = world.CreateGameObject("Zone" + std::to_string(k));
        go->transform().SetPosition({3.0f * float(k), 0, 0});
        auto* zone = go->AddComponent<BoxCollider>();
        zone->size = {2, 2, 2};
        zone->isTrigger = true;
        zones.push_back(zone);
        ears.push_back(go->AddComponent<Listener>());
    }
    auto* mover = world.CreateGameObject("Mover");
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    mover->AddComponent<BoxCollider>();
    std::vector<bool> heard(zones.size(), false);
    ColliderGeometry cube, unit;
    cube.halfExtents = {1, 1, 1};
    unit.halfExtents = {0.5f, 0.5f, 0.5f};
    int changes = 0;
    for (int frame = 0; frame < 300; ++frame) {
        mover->transform().SetPosition({-2.0f + 0.05f * float(frame), 0.3f, 0});
        if (frame % 3 == 0) {
            BoxCollider& zone = *zones[std::size_t(frame / 3) % zones.size()];
            zone.isTrigger = !zone.isTrigger;
        }
        world.Step(0.02);
        const btTransform at(btQuaternion::getIdentity(), ToBt(mover->transform().position()));
        for (std::size_t k = 0; k < zones.size(); ++k) {
            const btTransform zoneAt(btQuaternion::getIdentity(), ToBt(zones[k]->transform().position()));
            const bool now = zones[k]->isTrigger && Overlap(cube, zoneAt, unit, at);
            Log expected;
            if (now != heard[k]) expected.push_back(now ? "enter Mover" : "exit Mover");
            changes += now != heard[k];
            heard[k] = now;
            ASSERT_EQ(ears[k]->Take(), expected) << "frame " << frame << ", zone " << k;
        }
    }
    EXPECT_GT(changes, 20);
}

}  // namespace
}  // namespace physics_test
