// The exact capsule and box contact, checked against what Bullet's general convex test
// finds for the same pair: the same contacts, to within that test's own tolerance.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/detail/CapsuleBox.h"
#include "engine/physics/detail/Shapes.h"

namespace physics_test {
namespace {

using namespace engine;
using namespace engine::physics_detail;

struct Part {
    btVector3 position;
    Vector3 euler;
    bool inBody;  // as a dynamic body's collider: the child of a compound
};

struct ContactCase {
    const char* name;
    float radius, length;  // the capsule's, end to end
    int axis;
    Part capsule;
    btVector3 boxHalf;
    Part box;
    bool capsuleFirst;  // the order the pair is added in
    bool pointFixed;    // one nearest point (not a whole side parallel to a face)
};

struct Found {
    int points = 0;
    btVector3 normal{0, 0, 0}, onB{0, 0, 0};
    btScalar distance = 0;
    bool capsuleIsBody0 = false;
};

// The newest contact of the pair after one collision pass, with the exact test in place or not.
Found Collide(const ContactCase& c, bool exact) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    CapsuleBoxAlgorithm::CreateFunc create;
    if (exact) CapsuleBoxAlgorithm::Register(dispatcher, create);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);

    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.radius = c.radius;
    g.halfHeight = c.length / 2 - c.radius;
    g.axis = c.axis;
    std::unique_ptr<btConvexShape> capsule = MakeShape(g);
    std::unique_ptr<btBoxShape> box = MakeBox(FromBt(c.boxHalf));

    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    auto object = [&](btCollisionShape* shape, const Part& part) {
        auto o = std::make_unique<btCollisionObject>();
        if (part.inBody) {
            compounds.push_back(std::make_unique<btCompoundShape>());
            compounds.back()->addChildShape(btTransform::getIdentity(), shape);
            shape = compounds.back().get();
        }
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(ToBt(Quaternion::Euler(part.euler)), part.position));
        return o;
    };
    auto capsuleObject = object(capsule.get(), c.capsule);
    auto boxObject = object(box.get(), c.box);
    if (c.capsuleFirst) {
        world.addCollisionObject(capsuleObject.get());
        world.addCollisionObject(boxObject.get());
    } else {
        world.addCollisionObject(boxObject.get());
        world.addCollisionObject(capsuleObject.get());
    }
    world.performDiscreteCollisionDetection();

    Found f;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        f.points += m->getNumContacts();
        if (m->getNumContacts() == 0) continue;
        const btManifoldPoint& p = m->getContactPoint(m->getNumContacts() - 1);
        f.normal = p.m_normalWorldOnB;
        f.onB = p.getPositionWorldOnB();
        f.distance = p.getDistance();
        f.capsuleIsBody0 = m->getBody0() == capsuleObject.get();
    }
    world.removeCollisionObject(capsuleObject.get());
    world.removeCollisionObject(boxObject.get());
    return f;
}

// A person (0.2 m by 1.75 m) on a 200 m ground whose top is at y = 0, far from its centre;
// a small box on and under capsules; boxes turned.
const btVector3 kGround(100, 0.5f, 100);
const Part kGroundPart{{0, -0.5f, 0}, {}, false};
const ContactCase kCases[] = {
    {"standing 4 mm into the ground", 0.2f, 1.75f, 1, {{37.3f, 0.871f, -62.1f}, {0, 73, 0}, true}, kGround, kGroundPart,
     true, true},
    {"standing on it, added after it", 0.2f, 1.75f, 1, {{-8.6f, 0.8745f, 4.4f}, {}, true}, kGround, kGroundPart, false,
     true},
    // Apart, a body's collider is not tested; a single collider is, within Bullet's margin.
    {"a centimetre above it", 0.2f, 1.75f, 1, {{2, 0.885f, 3}, {}, true}, kGround, kGroundPart, true, true},
    {"5 mm off a box's side, leaning to it", 0.25f, 1.8f, 1, {{0.789f, 1, 0}, {0, 0, 3}, false}, {0.5f, 1, 0.5f},
     {{0, 1, 0}, {}, false}, true, true},
    {"leaning over the ground's rounded edge", 0.2f, 1.75f, 1, {{100.1276f, 0.1276f, 20}, {0, 0, 45}, true}, kGround,
     kGroundPart, true, true},
    {"leaning on a box's side", 0.25f, 1.8f, 1, {{0.72f, 1, 0.1f}, {10, 0, 8}, false}, {0.5f, 1, 0.5f},
     {{0, 1, 0}, {}, true}, true, true},
    {"on a turned and tilted box", 0.2f, 1.75f, 1, {{0.3f, 1.41f, -0.2f}, {}, true}, {1, 0.25f, 1},
     {{0, 0.5f, 0}, {8, 45, 0}, false}, true, true},
    {"a box falling on a lying capsule", 0.3f, 2, 0, {{0, 0.3f, 0}, {0, 20, 0}, false}, {0.2f, 0.2f, 0.2f},
     {{0.4f, 0.79f, 0.1f}, {0, 10, 5}, true}, false, true},
    {"lying along the ground", 0.2f, 1.75f, 2, {{5, 0.198f, 5}, {}, true}, kGround, kGroundPart, true, false},
    {"upright beside a box's side", 0.2f, 1.75f, 1, {{0.69f, 0.875f, 0}, {}, true}, {0.5f, 1, 0.5f},
     {{0, 1, 0}, {}, false}, true, false},
    {"its axis inside the box", 0.2f, 1.75f, 1, {{0.1f, 0.9f, 0}, {0, 0, 20}, true}, {0.5f, 0.5f, 0.5f},
     {{0, 0.3f, 0}, {}, false}, true, true},
};

TEST(CapsuleBoxTest, FindsTheContactsBulletsGeneralTestFinds) {
    for (const ContactCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Found bullet = Collide(c, false), exact = Collide(c, true);
        ASSERT_EQ(exact.points, bullet.points);
        if (!bullet.points) continue;
        EXPECT_EQ(exact.capsuleIsBody0, bullet.capsuleIsBody0);
        EXPECT_GT(exact.normal.dot(bullet.normal), 1 - 1e-6f);
        EXPECT_NEAR(exact.normal.length(), 1, 1e-6f);
        EXPECT_NEAR(exact.distance, bullet.distance, 2e-5f);
        if (c.pointFixed) {
            EXPECT_LT((exact.onB - bullet.onB).length(), 1e-4f);
        }
    }
}

// The general test settles only within its tolerance: the exact one stands a person on flat
// ground straight up, wherever on the ground.
TEST(CapsuleBoxTest, PersonOnFlatGroundIsPushedStraightUp) {
    const ContactCase c = kCases[0];
    Found f = Collide(c, true);
    ASSERT_EQ(f.points, 1);
    EXPECT_EQ(f.normal, btVector3(0, 1, 0) * (f.capsuleIsBody0 ? 1.0f : -1.0f));
    EXPECT_EQ(f.onB.y(), f.capsuleIsBody0 ? 0.0f : -0.004f);
}

struct SegmentCase {
    const char* name;
    btVector3 a, b, half;
    btScalar t;
    bool alone;
};

const SegmentCase kSegments[] = {
    {"end nearest", {0, 3, 0}, {0, 2, 0}, {1, 1, 1}, 1, true},
    {"crossing a corner's diagonal", {3, 0, 0}, {0, 3, 0}, {1, 1, 1}, 0.5f, true},
    {"along a face, past it both ways", {2, -3, 0}, {2, 3, 0}, {1, 1, 1}, 1.0f / 3, false},
    {"along a face, within it", {0, 2, -0.5f}, {0, 2, 0.5f}, {1, 1, 1}, 0, false},
    {"through the box", {-3, 0.2f, 0}, {3, 0.2f, 0}, {1, 1, 1}, 1.0f / 3, false},
    {"a point", {2, 2, 2}, {2, 2, 2}, {1, 1, 1}, 0, true},
};

TEST(CapsuleBoxTest, NearestPointOfASegmentToABox) {
    for (const SegmentCase& s : kSegments) {
        SCOPED_TRACE(s.name);
        SegmentNearest n = NearestOnSegment(s.a, s.b, s.half);
        EXPECT_NEAR(n.t, s.t, 1e-6f);
        EXPECT_EQ(n.alone, s.alone);
    }
}

}  // namespace
}  // namespace physics_test
