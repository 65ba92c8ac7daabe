// The exact ray test against single shapes, checked against Bullet's own rayTestSingle: it
// may only claim an answer Bullet gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/detail/ShapeRay.h"
#include "engine/physics/detail/Shapes.h"

namespace physics_test {
namespace {

using namespace engine;
using namespace engine::physics_detail;
using Kind = RayVerdict::Kind;

struct BulletAnswer {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
};

BulletAnswer AskBullet(const btCollisionShape& shape, const btTransform& pose, btVector3 from, btVector3 to,
                       btScalar reach = 1) {
    struct Callback : btCollisionWorld::RayResultCallback {
        BulletAnswer answer;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
            answer = {true, r.m_hitFraction, r.m_hitNormalLocal};
            return m_closestHitFraction = r.m_hitFraction;
        }
    } cb;
    cb.m_closestHitFraction = reach;
    btCollisionObject o;
    o.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    o.setWorldTransform(pose);
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, &o, o.getCollisionShape(), pose, cb);
    return cb.answer;
}

// A shape as a collider on an object of the given scale makes it.
std::unique_ptr<btConvexShape> ShapeOf(const char* kind, Vector3 scale = {1, 1, 1}, int direction = 1) {
    World w;
    GameObject* go = w.CreateGameObject("Shape");
    Collider* c = nullptr;
    if (std::string(kind) == "sphere") {
        auto* s = go->AddComponent<SphereCollider>();
        s->radius = 0.3f;
        c = s;
    } else if (std::string(kind) == "capsule") {
        auto* s = go->AddComponent<CapsuleCollider>();
        s->radius = 0.25f;
        s->height = 1.8f;  // cap centres 0.65 m either side
        s->direction = direction;
        c = s;
    } else {
        auto* s = go->AddComponent<BoxCollider>();
        s->size = {1, 0.5f, 2};
        c = s;
    }
    return MakeShape(c->Geometry(scale));
}

btTransform PoseAt(Vector3 position, Vector3 euler = {}) {
    return ToBt(Pose{position, Quaternion::Euler(euler)});
}

// Agreement with Bullet's hit: it stops within a centimetre of the surface, which at a slant
// is farther along the ray; its normal is that of where it stopped.
void ExpectSameHit(const RayVerdict& v, const BulletAnswer& b, btVector3 from, btVector3 to) {
    ASSERT_TRUE(b.hit) << "Bullet saw no hit";
    btScalar length = (to - from).length();
    btScalar slant = std::max(std::fabs(v.normal.dot(to - from)) / length, 0.05f);
    EXPECT_NEAR(v.fraction * length, b.fraction * length, 0.011f / slant);
    EXPECT_GT(v.normal.dot(b.normal), slant > 0.5f ? 0.99f : 0.9f);
    EXPECT_NEAR(v.normal.length(), 1.0f, 1e-5f);
}

struct RayCase {
    const char* name;
    const char* shape;
    Vector3 scale;
    int direction;  // a capsule's axis
    Vector3 position, euler;  // of the shape
    btVector3 from, to;
    Kind kind;
    bool bulletHits;  // what Bullet answers, checked for the unsure ones too
};

const RayCase kRays[] = {
    // A 0.3 m sphere at (0, 1, 0).
    {"sphere straight on", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1, 0}, {2, 1, 0}, Kind::Hit, true},
    {"sphere off centre", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1.2f, 0.1f}, {2, 1.2f, 0.1f}, Kind::Hit, true},
    {"sphere clear miss", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1.4f, 0}, {2, 1.4f, 0}, Kind::Miss, false},
    {"sphere short of it", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1, 0}, {-0.4f, 1, 0}, Kind::Miss, false},
    {"sphere behind the start", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {1, 1, 0}, {3, 1, 0}, Kind::Miss, false},
    {"sphere grazed outside", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1.305f, 0}, {2, 1.305f, 0}, Kind::Unsure, false},
    {"sphere grazed inside", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1.295f, 0}, {2, 1.295f, 0}, Kind::Hit, true},
    {"sphere grazed within a millimetre", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1.2995f, 0}, {2, 1.2995f, 0}, Kind::Unsure, true},
    // Bullet may or may not see a ray that starts within a centimetre of the surface.
    {"sphere from just outside", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-0.305f, 1, 0}, {2, 1, 0}, Kind::Unsure, true},
    {"sphere from 3 cm out", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {-0.33f, 1, 0}, {2, 1, 0}, Kind::Hit, true},
    {"sphere from inside", "sphere", {1, 1, 1}, 1, {0, 1, 0}, {}, {0.1f, 1, 0}, {2, 1, 0}, Kind::Unsure, false},
    {"sphere scaled up", "sphere", {1, 3, 2}, 1, {0, 1, 0}, {}, {0, 1, -3}, {0, 1, 3}, Kind::Hit, true},
    {"sphere scaled, past the unscaled size", "sphere", {3, 1, 1}, 1, {0, 1, 0}, {}, {-3, 1.6f, 0}, {3, 1.6f, 0}, Kind::Hit, true},
    // An upright capsule, radius 0.25, cap centres at y = 0.35 and 1.65 about (0, 1, 0).
    {"capsule's side", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1.1f, 0}, {2, 1.1f, 0}, Kind::Hit, true},
    {"capsule's top cap from above", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {0.1f, 3, 0}, {0.1f, -1, 0}, Kind::Hit, true},
    {"capsule's cap at a slant", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {-1, 2.9f, 0}, {1, 0.9f, 0}, Kind::Hit, true},
    {"capsule missed beside", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1, 0.32f}, {2, 1, 0.32f}, Kind::Miss, false},
    {"capsule missed above", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 2, 0}, {2, 2, 0}, Kind::Miss, false},
    {"parallel to the axis, beside", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {0.32f, 3, 0}, {0.32f, -1, 0}, Kind::Miss, false},
    {"parallel to the axis, within", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {0.2f, -1, 0}, {0.2f, 3, 0}, Kind::Hit, true},
    {"along the axis", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {0, -1, 0}, {0, 3, 0}, Kind::Hit, true},
    // Bullet counts this ray, 6 mm off the surface, as a hit: only it can say.
    {"capsule grazed beside", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1, 0.256f}, {2, 1, 0.256f}, Kind::Unsure, true},
    {"capsule passed 3 cm off", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1, 0.28f}, {2, 1, 0.28f}, Kind::Unsure, false},
    // Straight through, yet Bullet stops at once: the ray starts a millimetre out.
    {"capsule entered from just outside", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {-0.251f, 1, 0}, {1, 1, 0}, Kind::Unsure, false},
    {"capsule from inside", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {}, {0, 1.5f, 0}, {2, 1.5f, 0}, Kind::Unsure, false},
    {"capsule lying along x", "capsule", {1, 1, 1}, 0, {0, 1, 0}, {}, {0.5f, 3, 0}, {0.5f, -1, 0}, Kind::Hit, true},
    {"capsule lying along z, missed", "capsule", {1, 1, 1}, 2, {0, 1, 0}, {}, {0.5f, 3, 0}, {0.5f, -1, 0}, Kind::Miss, false},
    {"capsule turned 90 about z", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {0, 0, 90}, {0.6f, 3, 0}, {0.6f, -1, 0}, Kind::Hit, true},
    {"capsule leaning, missed where upright hits", "capsule", {1, 1, 1}, 1, {0, 1, 0}, {45, 0, 0}, {-2, 1.5f, 0.05f}, {2, 1.5f, 0.05f}, Kind::Miss, false},
    {"capsule scaled across", "capsule", {2, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1, 0.4f}, {2, 1, 0.4f}, Kind::Hit, true},
    {"capsule scaled along", "capsule", {1, 2, 1}, 1, {0, 1, 0}, {}, {-2, 2.5f, 0}, {2, 2.5f, 0}, Kind::Hit, true},
    {"capsule far down the cabin", "capsule", {1, 1, 1}, 1, {3, 1, 48}, {0, 30, 0}, {-1, 1.2f, 48.1f}, {5, 1.2f, 48.1f}, Kind::Hit, true},
    // A turned box 1.2 x 0.45 x 2: Bullet's cast reports this ray, 8 cm off an edge, as a hit.
    {"box missed, but not by Bullet", "box", {1.2f, 0.9f, 1}, 1, {2, 1, -4}, {20, 35, 10},
     {1.55238605f, -0.042940259f, -5.20181179f}, {3.09919357f, 1.57140589f, -4.12067461f}, Kind::Unsure, true},
    {"box through", "box", {1, 1, 1}, 1, {0, 1, 0}, {}, {-2, 1, 0}, {2, 1, 0}, Kind::Unsure, true},
};

TEST(ShapeRay, ClaimsOnlyWhatBulletAnswers) {
    for (const RayCase& k : kRays) {
        SCOPED_TRACE(k.name);
        auto shape = ShapeOf(k.shape, k.scale, k.direction);
        btTransform pose = PoseAt(k.position, k.euler);
        RayVerdict v = JudgeRay(*shape, pose, k.from, k.to, 1);
        BulletAnswer b = AskBullet(*shape, pose, k.from, k.to);
        EXPECT_EQ(v.kind, k.kind);
        EXPECT_EQ(b.hit, k.bulletHits);
        if (v.kind == Kind::Hit) ExpectSameHit(v, b, k.from, k.to);
    }
}

// A hit beyond where the query already found one does not count, for either of them.
TEST(ShapeRay, ReachCutsTheRayShort) {
    auto shape = ShapeOf("capsule");
    btTransform pose = PoseAt({0, 1, 0});
    btVector3 from(-2, 1, 0), to(2, 1, 0);  // enters at x = -0.25, fraction 0.4375
    for (btScalar reach : {0.3f, 0.42f})
        EXPECT_EQ(JudgeRay(*shape, pose, from, to, reach).kind, Kind::Miss) << reach;
    EXPECT_EQ(JudgeRay(*shape, pose, from, to, 0.45f).kind, Kind::Hit);
    EXPECT_FALSE(AskBullet(*shape, pose, from, to, 0.43f).hit);
}

// Bullet keeps a capsule's and a sphere's margin at their radius, whatever is asked of it.
TEST(ShapeRay, MarginsAsBulletKeepsThem) {
    auto capsule = ShapeOf("capsule"), sphere = ShapeOf("sphere");
    capsule->setMargin(0.05f);
    sphere->setMargin(0.05f);
    btTransform pose = PoseAt({0, 1, 0});
    for (btConvexShape* s : {capsule.get(), sphere.get()}) {
        btVector3 from(-2, 1.2f, 0), to(2, 1.2f, 0);
        RayVerdict v = JudgeRay(*s, pose, from, to, 1);
        ASSERT_EQ(v.kind, Kind::Hit);
        ExpectSameHit(v, AskBullet(*s, pose, from, to), from, to);
    }
}

// Random rays about turned shapes: a certain answer is always Bullet's.
TEST(ShapeRay, RandomRaysNeverContradictBullet) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(-1.5f, 1.5f);
    int decided = 0, hits = 0;
    for (const char* kind : {"sphere", "capsule"}) {
        SCOPED_TRACE(kind);
        auto shape = ShapeOf(kind, {1.2f, 0.9f, 1});
        btTransform pose = PoseAt({2, 1, -4}, {20, 35, 10});
        for (int i = 0; i < 3000; ++i) {
            btVector3 from = pose * btVector3(u(random), u(random), u(random));
            btVector3 to = pose * btVector3(u(random), u(random), u(random));
            RayVerdict v = JudgeRay(*shape, pose, from, to, 1);
            // Asked only whether it hits, the same answer.
            ASSERT_EQ(JudgeRay(*shape, pose, from, to, 1, false).kind, v.kind) << "ray " << i;
            if (v.kind == Kind::Unsure) continue;
            ++decided;
            BulletAnswer b = AskBullet(*shape, pose, from, to);
            ASSERT_EQ(b.hit, v.kind == Kind::Hit) << "ray " << i;
            if (b.hit) {
                ++hits;
                // At a slant Bullet stops short of the surface by more than a centimetre.
                EXPECT_LE(b.fraction, v.fraction + 1e-4f) << "ray " << i;
                EXPECT_GT(v.normal.dot(b.normal), 0.5f) << "ray " << i;
            }
        }
    }
    EXPECT_GT(decided, 4000);
    EXPECT_GT(hits, 500);
}

}  // namespace
}  // namespace physics_test
