// The scene's Bullet world skips what its passes would find unchanged, its compounds of one
// child take a shorter way to their contacts and its solver passes over bodies at rest: stepped
// beside Bullet's own world through the same scene, it must leave every object as Bullet leaves
// it, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/detail/LayeredBroadphase.h"
#include "engine/physics/detail/PhysicsSceneCompound.h"
#include "engine/physics/detail/PhysicsScene.h"
#include "engine/physics/detail/PhysicsSceneWorld.h"
#include "engine/physics/detail/SettlingSolver.h"

namespace physics_test {
namespace {

using engine::physics_detail::DynamicsWorld;
using engine::physics_detail::LayeredBroadphase;
using engine::physics_detail::OneChildCompoundAlgorithm;

constexpr int kBodyTag = 2;

// Contacts only where a moving body is, as the scene's dispatcher has them.
struct BodyContacts : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// One world and what it holds; `ours` picks the scene's world over Bullet's.
struct Stage {
    explicit Stage(bool ours) : ours(ours) {
        if (ours) {
            world = std::make_unique<DynamicsWorld>(&dispatcher, &broadphase, &settling, &config);
            OneChildCompoundAlgorithm::Register(dispatcher, compoundFirst, compoundSecond);
        } else {
            world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        }
        world->setGravity(btVector3(0, -9.81f, 0));
        world->setForceUpdateAllAabbs(false);  // as the scene's: what sleeps is not measured
    }
    ~Stage() {
        for (auto& o : objects)
            if (o->getBroadphaseHandle()) Remove(*o);
    }

    btRigidBody& Add(btCollisionShape& shape, const btVector3& at, float mass, int flags, int tag,
                     const btQuaternion& turn = btQuaternion::getIdentity()) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        info.m_startWorldTransform.setRotation(turn);
        objects.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& o = *objects.back();
        o.setUserIndex(tag);
        o.setCollisionFlags(o.getCollisionFlags() | flags);
        if (flags & btCollisionObject::CF_KINEMATIC_OBJECT) {
            o.setCollisionFlags(o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
            o.forceActivationState(DISABLE_DEACTIVATION);
            if (ours) static_cast<DynamicsWorld&>(*world).AddKinematic(o, 1);
            else world->addCollisionObject(&o, 1, -1);
        } else {
            world->addRigidBody(&o, 1, -1);
        }
        return o;
    }
    void Wake(btRigidBody& o) {
        if (ours) static_cast<DynamicsWorld&>(*world).Wake(o);
        else o.forceActivationState(DISABLE_DEACTIVATION);
    }
    void Remove(btRigidBody& o) {
        if (o.isKinematicObject() && ours) static_cast<DynamicsWorld&>(*world).RemoveKinematic(o);
        else if (o.isKinematicObject()) world->removeCollisionObject(&o);
        else world->removeRigidBody(&o);
    }

    bool ours;
    btDefaultCollisionConfiguration config;
    OneChildCompoundAlgorithm::CreateFunc compoundFirst{false}, compoundSecond{true};
    BodyContacts dispatcher{&config};
    LayeredBroadphase broadphase{kBodyTag};
    btSequentialImpulseConstraintSolver solver;
    engine::physics_detail::SettlingSolver settling;  // the scene's
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btRigidBody>> objects;
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
};

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// What differs between the two worlds' objects (in the worlds' order), or nothing.
std::string Differences(const btDiscreteDynamicsWorld& a, const btDiscreteDynamicsWorld& b) {
    if (a.getNumCollisionObjects() != b.getNumCollisionObjects()) return "object counts";
    if (a.getDispatcher()->getNumManifolds() != b.getDispatcher()->getNumManifolds()) return "manifold counts";
    auto same = [](const btVector3& x, const btVector3& y) {
        return Bits(x.x()) == Bits(y.x()) && Bits(x.y()) == Bits(y.y()) && Bits(x.z()) == Bits(y.z());
    };
    for (int i = 0; i < a.getNumCollisionObjects(); ++i) {
        const btCollisionObject& x = *a.getCollisionObjectArray()[i];
        const btCollisionObject& y = *b.getCollisionObjectArray()[i];
        auto sameMatrix = [&](const btMatrix3x3& p, const btMatrix3x3& q) {
            return same(p[0], q[0]) && same(p[1], q[1]) && same(p[2], q[2]);
        };
        const btTransform &tx = x.getWorldTransform(), &ty = y.getWorldTransform();
        const std::string at = "object " + std::to_string(i) + ": ";
        if (!same(tx.getOrigin(), ty.getOrigin()) || !sameMatrix(tx.getBasis(), ty.getBasis())) return at + "pose";
        const auto *rx = btRigidBody::upcast(&x), *ry = btRigidBody::upcast(&y);
        if (!same(rx->getLinearVelocity(), ry->getLinearVelocity()) ||
            !same(rx->getAngularVelocity(), ry->getAngularVelocity()) ||
            !same(rx->getInterpolationLinearVelocity(), ry->getInterpolationLinearVelocity()) ||
            !same(rx->getInterpolationAngularVelocity(), ry->getInterpolationAngularVelocity()))
            return at + "velocity";
        const btTransform &ix = x.getInterpolationWorldTransform(), &iy = y.getInterpolationWorldTransform();
        if (!same(ix.getOrigin(), iy.getOrigin()) || !sameMatrix(ix.getBasis(), iy.getBasis()))
            return at + "interpolated pose";
        if (!sameMatrix(rx->getInvInertiaTensorWorld(), ry->getInvInertiaTensorWorld())) return at + "inertia";
        if (rx->getFlags() != ry->getFlags()) return at + "flags";
        if (x.getIslandTag() != y.getIslandTag()) return at + "island";
        if (x.getCompanionId() != y.getCompanionId()) return at + "companion";
        if (Bits(x.getHitFraction()) != Bits(y.getHitFraction())) return at + "hit fraction";
        if (x.getActivationState() != y.getActivationState()) return at + "activation";
        const btBroadphaseProxy *px = x.getBroadphaseHandle(), *py = y.getBroadphaseHandle();
        if (!same(px->m_aabbMin, py->m_aabbMin) || !same(px->m_aabbMax, py->m_aabbMax)) return at + "bounds";
    }
    return "";
}

// Bullet's bounds margin and friction rule are globals, set by any scene made before: each case
// sets them itself, to Bullet's defaults or to what a scene sets, so none depends on what ran
// first in the process.
class SideBySideTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            engine::physics_detail::PhysicsScene scene;
        } else {
            gDbvtMargin = 0.05f;
            gCalculateCombinedFrictionCallback = &btManifoldResult::calculateCombinedFriction;
        }
    }
    void TearDown() override {
        gDbvtMargin = margin_;
        gCalculateCombinedFrictionCallback = friction_;
    }

private:
    btScalar margin_ = gDbvtMargin;
    CalculateCombinedCallback friction_ = gCalculateCombinedFrictionCallback;
};

// Bodies stacked two high on the ground and on each other (so their islands join), most kept
// from turning and damped as the scene's people, kinematic capsules walking through them,
// static walls and triggers; now and then a walker stops and sleeps or wakes, one goes and a
// new one comes, a body is taken out and put back, one is twisted, one is teleported turned
// and given a new mass, masses change behind the inertia's back.
TEST_P(SideBySideTest, StepsEveryObjectAsBulletsOwnWorld) {
    Stage plain(false), ours(true);
    Stage* stages[] = {&plain, &ours};
    btBoxShape ground(btVector3(20, 0.5f, 20)), wall(btVector3(0.3f, 1, 2)), zone(btVector3(1.5f, 1, 1.5f));
    btBoxShape crate(btVector3(0.3f, 0.3f, 0.3f)), slab(btVector3(0.6f, 0.15f, 0.8f));
    btCapsuleShape person(0.2f, 1.35f), walker(0.25f, 1.2f);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-4, 4);
    struct Walker {
        int index;
        float radius, speed, phase;
    };
    std::vector<Walker> walkers;
    std::vector<int> bodies;
    for (Stage* s : stages) s->Add(ground, btVector3(0, -0.5f, 0), 0, 0, 1);
    for (int i = 0; i < 4; ++i) {
        btVector3 at(place(random), 1, place(random));
        for (Stage* s : stages) s->Add(wall, at, 0, 0, 1);
    }
    // Slabs turned every way across the rings, for bodies and walkers to meet.
    for (int i = 0; i < 3; ++i) {
        const float angle = 2.1f * float(i);
        const btQuaternion turn(btVector3(std::cos(angle), 2, std::sin(angle)).normalized(), 0.4f + 0.5f * float(i));
        for (Stage* s : stages) s->Add(slab, btVector3(2 * std::cos(angle), 0, 2 * std::sin(angle)), 0, 0, 1, turn);
    }
    for (int i = 0; i < 3; ++i) {
        btVector3 at(place(random), 1, place(random));
        for (Stage* s : stages) s->Add(zone, at, 0, btCollisionObject::CF_NO_CONTACT_RESPONSE, 1);
    }
    for (int i = 0; i < 10; ++i) {
        // On the rings the walkers go round.
        const float ring = float(1 + i % 3), angle = float(random() % 628) / 100;
        btVector3 at(ring * std::cos(angle), 0.2f, ring * std::sin(angle));
        if (i % 2) at = btVector3(0, 0, 0);  // set below, on the one beneath
        for (Stage* s : stages) {
            btVector3 here = i % 2 ? s->objects.back()->getWorldTransform().getOrigin() + btVector3(0.05f, 0.65f, 0) : at;
            s->compounds.push_back(std::make_unique<btCompoundShape>(true, 1));
            btTransform child = btTransform::getIdentity();
            child.setOrigin(btVector3(0, i % 3 == 0 ? 0.9f : 0, 0));
            s->compounds.back()->addChildShape(child, i % 3 == 0 ? static_cast<btCollisionShape*>(&person) : &crate);
            btRigidBody& b = s->Add(*s->compounds.back(), here, 1, 0, kBodyTag);
            if (i % 4 == 0) b.forceActivationState(DISABLE_DEACTIVATION);
            if (i % 3 != 1) {
                b.setAngularFactor(0);
                b.setDamping(0, 0.05f);
            }
        }
        bodies.push_back(int(plain.objects.size()) - 1);
    }
    auto addWalker = [&] {
        float radius = float(1 + random() % 3), phase = float(random() % 628) / 100;
        for (Stage* s : stages) s->Add(walker, btVector3(radius * std::cos(phase), 0.85f, radius * std::sin(phase)), 0,
                                       btCollisionObject::CF_KINEMATIC_OBJECT, 1);
        walkers.push_back({int(plain.objects.size()) - 1, radius, 0.5f + float(random() % 100) / 100, phase});
    };
    for (int i = 0; i < 8; ++i) addWalker();

    int contacts = 0, shared = 0, pushed = 0, slanted = 0;
    auto turnedStill = [](const btCollisionObject* o) {
        return o->isStaticObject() && !(o->getWorldTransform().getBasis() == btMatrix3x3::getIdentity());
    };
    for (int frame = 0; frame < 400; ++frame) {
        const float t = float(frame) * 0.02f;
        for (std::size_t w = 0; w < walkers.size(); ++w) {
            const Walker& k = walkers[w];
            const bool resting = (frame / 25 + int(w)) % 5 == 0;
            for (Stage* s : stages) {
                btRigidBody& o = *s->objects[std::size_t(k.index)];
                if (resting) {
                    if (o.isActive()) {
                        o.setLinearVelocity(btVector3(0, 0, 0));
                        o.setAngularVelocity(btVector3(0, 0, 0));
                        o.forceActivationState(ISLAND_SLEEPING);
                    }
                    continue;
                }
                if (!o.isActive()) s->Wake(o);
                const float a = k.phase + k.speed * t / k.radius;
                // Some hold a heading over several steps, turning by jumps.
                const float heading = w % 3 ? a : std::floor(a * 3) / 3;
                o.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), -heading),
                                                btVector3(k.radius * std::cos(a), 0.85f, k.radius * std::sin(a))));
            }
        }
        if (frame % 30 == 29) {  // a walker leaves, another comes
            std::size_t w = random() % walkers.size();
            for (Stage* s : stages) s->Remove(*s->objects[std::size_t(walkers[w].index)]);
            walkers.erase(walkers.begin() + long(w));
            addWalker();
        }
        if (frame % 45 == 44) {  // a body is taken out and put back, at the end of the world's list
            const int i = bodies[random() % bodies.size()];
            for (Stage* s : stages) {
                btRigidBody& b = *s->objects[std::size_t(i)];
                s->world->removeRigidBody(&b);
                s->world->addRigidBody(&b, 1, -1);
            }
        }
        if (frame % 60 < 20) {  // a twist: the solver's gyroscopic term has a torque to start from
            for (Stage* s : stages) s->objects[std::size_t(bodies[3])]->applyTorque(btVector3(0.5f, 2, 0));
        }
        if (frame % 50 == 49) {  // a body kept from turning is set down turned, heavier
            const int i = bodies[std::size_t(frame / 50) % bodies.size()];
            const btQuaternion turn(btVector3(0.3f, 1, 0.2f).normalized(), 0.3f * float(frame / 50 + 1));
            for (Stage* s : stages) {
                btRigidBody& b = *s->objects[std::size_t(i)];
                b.setWorldTransform(btTransform(turn, b.getWorldTransform().getOrigin() + btVector3(0, 0.1f, 0)));
                btVector3 inertia;
                b.getCollisionShape()->calculateLocalInertia(1.5f, inertia);
                b.setMassProps(1.5f, inertia);
            }
        }
        if (frame % 50 == 24) {  // masses changed behind the inertia's back: one not worked out anew,
            for (Stage* s : stages) {  // one worked out for a mass it no longer has
                btRigidBody &a = *s->objects[std::size_t(bodies[0])], &b = *s->objects[std::size_t(bodies[8])];
                btVector3 inertia, before = b.getLocalInertia();
                a.getCollisionShape()->calculateLocalInertia(0.8f + 0.1f * float(frame / 50), inertia);
                a.setMassProps(0.8f + 0.1f * float(frame / 50), inertia);
                const btScalar mass = 1 / b.getInvMass();
                b.getCollisionShape()->calculateLocalInertia(3, inertia);
                b.setMassProps(3, inertia);
                b.updateInertiaTensor();
                b.setMassProps(mass, before);
            }
        }
        const float step = frame % 70 == 69 ? 0.016f : 0.02f;  // a short frame now and then
        for (Stage* s : stages) s->world->stepSimulation(step, 0, step);
        ASSERT_EQ(Differences(*plain.world, *ours.world), "") << "frame " << frame;
        for (int m = 0; m < plain.dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = plain.dispatcher.getManifoldByIndexInternal(m);
            if (manifold->getNumContacts() == 0) continue;
            ++contacts;
            const btCollisionObject *a = manifold->getBody0(), *b = manifold->getBody1();
            shared += !a->isStaticOrKinematicObject() && !b->isStaticOrKinematicObject();
            pushed += a->isKinematicObject() || b->isKinematicObject();
            slanted += turnedStill(a) || turnedStill(b);
        }
    }
    EXPECT_GT(contacts, 4000);  // the bodies stand on things
    EXPECT_GT(shared, 400);     // and on each other
    EXPECT_GT(pushed, 250);     // and walkers push them
    EXPECT_GT(slanted, 120);    // and lean on the slabs
}

// A crowd outside, each person a body of its own on the ground, more of them than the solver
// takes in one batch: some fall asleep and walkers wake them, one now and then stands on a seam
// of two grounds (two manifolds in its island) or on another (one island of two), one stands
// in a trigger zone, a sleeper is put back awake.
TEST_P(SideBySideTest, StepsACrowdOnTheGroundAsBulletsOwnWorld) {
    Stage plain(false), ours(true);
    Stage* stages[] = {&plain, &ours};
    btBoxShape ground(btVector3(10, 0.5f, 20)), zone(btVector3(1, 1, 1));
    btCapsuleShape person(0.2f, 1.35f), walker(0.25f, 1.2f);
    for (Stage* s : stages) {
        s->Add(ground, btVector3(-10, -0.5f, 0), 0, 0, 1);
        s->Add(ground, btVector3(10, -0.5f, 0), 0, 0, 1);
        s->Add(zone, btVector3(3.1f, 1, 3.1f), 0, btCollisionObject::CF_NO_CONTACT_RESPONSE, 1);
    }
    std::vector<int> people;
    for (int i = 0; i < 150; ++i) {
        const btVector3 at(-8.4f + 1.25f * float(i % 15), 0.2f, -7.5f + float(i / 15) * 1.5f);
        for (Stage* s : stages) {
            s->compounds.push_back(std::make_unique<btCompoundShape>(true, 1));
            btTransform child = btTransform::getIdentity();
            child.setOrigin(btVector3(0, 0.9f, 0));
            s->compounds.back()->addChildShape(child, &person);
            btRigidBody& b = s->Add(*s->compounds.back(), at, 1, 0, kBodyTag);
            b.setAngularFactor(0);
            b.setDamping(0, 0.05f);
            if (i % 3 == 0) b.forceActivationState(DISABLE_DEACTIVATION);
        }
        people.push_back(int(plain.objects.size()) - 1);
    }
    std::vector<int> walkers;
    for (int i = 0; i < 3; ++i) {
        for (Stage* s : stages)
            s->Add(walker, btVector3(0, 0.85f, 0), 0, btCollisionObject::CF_KINEMATIC_OBJECT, 1);
        walkers.push_back(int(plain.objects.size()) - 1);
    }

    int crowded = 0, seams = 0, joined = 0, slept = 0, woken = 0;
    for (int frame = 0; frame < 500; ++frame) {
        for (std::size_t w = 0; w < walkers.size(); ++w) {  // each comes up to a person now and then
            const bool close = (frame + 50 * int(w)) % 150 < 8;
            const btVector3 at = plain.objects[std::size_t(people[20 + 30 * w])]->getWorldTransform().getOrigin();
            for (Stage* s : stages)
                s->objects[std::size_t(walkers[w])]->setWorldTransform(
                    btTransform(btQuaternion::getIdentity(), btVector3(at.x(), 0.85f, at.z() + (close ? 0.46f : 0.75f))));
        }
        const int phase = frame % 100;
        for (Stage* s : stages) {
            btRigidBody &onSeam = *s->objects[std::size_t(people[7])], &onTop = *s->objects[std::size_t(people[40])];
            if (phase == 20) onSeam.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.21f, 0.75f)));
            if (phase == 60) onSeam.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.6f, 0.2f, 0.75f)));
            if (phase == 40) {
                const btVector3 below = s->objects[std::size_t(people[41])]->getWorldTransform().getOrigin();
                onTop.setWorldTransform(btTransform(btQuaternion::getIdentity(), below + btVector3(0.1f, 1.9f, 0)));
            }
            if (phase == 70) onTop.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(6, 0.2f, -9)));
            if (frame == 320) s->objects[std::size_t(people[100])]->activate(true);
        }
        for (Stage* s : stages) s->world->stepSimulation(0.02f, 0, 0.02f);
        ASSERT_EQ(Differences(*plain.world, *ours.world), "") << "frame " << frame;

        int responding = 0, seam = 0;
        bool join = false;
        for (int m = 0; m < plain.dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = plain.dispatcher.getManifoldByIndexInternal(m);
            const btCollisionObject *a = manifold->getBody0(), *b = manifold->getBody1();
            if (!plain.dispatcher.needsResponse(a, b)) continue;
            ++responding;
            join = join || (!a->isStaticOrKinematicObject() && !b->isStaticOrKinematicObject());
            seam += a == plain.objects[std::size_t(people[7])].get() || b == plain.objects[std::size_t(people[7])].get();
        }
        crowded += responding > 128 && !join;
        seams += seam > 1 && !join;
        joined += join;
        int asleep = 0;
        for (int i : people) asleep += plain.objects[std::size_t(i)]->getActivationState() == ISLAND_SLEEPING;
        slept = std::max(slept, asleep);
        woken += frame > 200 && asleep < slept;
    }
    EXPECT_GT(crowded, 100);  // steps with more manifolds than one batch takes, no island shared
    EXPECT_GT(seams, 50);     // an island of two manifolds
    EXPECT_GT(joined, 50);    // an island of two bodies
    EXPECT_GT(slept, 50);     // people fall asleep
    EXPECT_GT(woken, 20);     // and walkers wake them
}

INSTANTIATE_TEST_SUITE_P(Globals, SideBySideTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AsAScene" : "BulletsDefaults"; });

// The compound's products of poses: turned every way or not at all, far out or at the origin,
// every float of both as Bullet's own products give it (its unused fourth lanes too).
TEST(PhysicsSceneWorldTest, PoseProductsAreBulletsToTheBit) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1, 1), angle(-3.2f, 3.2f);
    auto pose = [&](int kind) {
        btTransform t = btTransform::getIdentity();
        if (kind & 1) t.setRotation(btQuaternion(btVector3(unit(random), unit(random), unit(random) + 1.5f).normalized(), angle(random)));
        const float scale = kind & 2 ? 300.0f : 0.7f;
        if (kind & 4) t.setOrigin(btVector3(unit(random), unit(random), unit(random)) * scale);
        return t;
    };
    auto bits = [](const btTransform& t) {
        std::vector<std::uint32_t> out;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) out.push_back(Bits(t.getBasis()[r][k]));
        for (int k = 0; k < 4; ++k) out.push_back(Bits(t.getOrigin()[k]));
        return out;
    };
    for (int n = 0; n < 4000; ++n) {
        const btTransform a = pose(n % 8), b = pose((n / 8) % 8);
        ASSERT_EQ(bits(engine::physics_detail::Times(a, b)), bits(a * b)) << "case " << n;
        ASSERT_EQ(bits(engine::physics_detail::InverseTimes(a, b)), bits(a.inverse() * b)) << "case " << n;
    }
}

}  // namespace
}  // namespace physics_test
