// PhysicsScene's Bullet world: its passes over only what can have changed.
#include "engine/physics/detail/PhysicsSceneWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletDynamics/ConstraintSolver/btConstraintSolver.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include "engine/physics/detail/LayeredBroadphase.h"
#include "engine/physics/detail/Shapes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

namespace {

// Out of a list whose members know their places by the user index Get reads and Set writes.
template <int (btCollisionObject::*Get)() const, void (btCollisionObject::*Set)(int)>
void Unlist(std::vector<btRigidBody*>& list, btRigidBody& o) {
    auto i = std::size_t((o.*Get)());
    list[i] = list.back();
    (list[i]->*Set)(int(i));
    list.pop_back();
}

void Unlist(std::vector<btRigidBody*>& awake, btRigidBody& o) {
    Unlist<&btCollisionObject::getUserIndex3, &btCollisionObject::setUserIndex3>(awake, o);
    o.setUserIndex3(-1);
}

// Bit for bit, the fourth lanes too.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// No infinity or NaN in the matrix (its fourth lanes too): no exponent all ones.
bool Finite(const btMatrix3x3& m) {
#if defined(__SSE2__)
    const __m128i exponent = _mm_set1_epi32(0x7f800000);
    __m128i full = _mm_setzero_si128();
    for (int i = 0; i < 3; ++i) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m[i][0]));
        full = _mm_or_si128(full, _mm_cmpeq_epi32(_mm_and_si128(row, exponent), exponent));
    }
    return _mm_movemask_epi8(full) == 0;
#else
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(m[i][k])) return false;
    return true;
#endif
}

// Whether the solver's gyroscopic term for the body adds nothing. With no spin it works out
// to zeros (of either sign) as long as its inputs are finite: the basis (turned into a
// quaternion, whose roots a rotation's basis keeps positive) and the local inertia (the
// inverse of one at least 1e-12 or zero, so that the products of its solve stay finite).
// The torque impulse it is added to starts as no torque times the inverse inertia, the step
// and the angular factor: +0 in each lane, since each lane's sum holds the tensor's diagonal
// (never negative) times +0. +0 plus a zero of either sign is +0, as without the term.
bool Unturning(const btRigidBody& b, btScalar timeStep) {
    const btVector3 &spin = b.getAngularVelocity(), &factor = b.getAngularFactor(), &inverse = b.getInvInertiaDiagLocal();
    if (spin.x() != 0 || spin.y() != 0 || spin.z() != 0) return false;
    static constexpr btScalar kNone[3] = {0, 0, 0};
    if (std::memcmp(&b.getTotalTorque()[0], kNone, sizeof(kNone)) != 0) return false;
    constexpr btScalar kMost = std::numeric_limits<btScalar>::max();
    for (int i = 0; i < 3; ++i) {
        const btScalar size = std::fabs(inverse[i]);
        if (std::signbit(factor[i]) || !(factor[i] <= kMost) || (size != 0 && !(size >= 1e-12f && size <= kMost)))
            return false;
    }
    return timeStep > 0 && timeStep <= kMost && Finite(b.getWorldTransform().getBasis()) &&
           Finite(b.getInvInertiaTensorWorld());
}

// The island Bullet files the manifold under.
int IslandOf(const btPersistentManifold& m) {
    const int first = m.getBody0()->getIslandTag();
    return first >= 0 ? first : m.getBody1()->getIslandTag();
}

}  // namespace

// Added as a plain collision object, which Bullet's world takes as it is; as a rigid body
// it would also go to the list of moving bodies.
void DynamicsWorld::AddKinematic(btRigidBody& o, int group) {
    o.setUserIndex2(int(kinematic_.size()));
    kinematic_.push_back(&o);
    withMotionState_ += o.getMotionState() != nullptr;
    o.setUserIndex3(-1);
    if (o.getActivationState() != ISLAND_SLEEPING) {
        o.setUserIndex3(int(awake_.size()));
        awake_.push_back(&o);
    }
    addCollisionObject(&o, group, -1);
    Unsettled(o);
}

void DynamicsWorld::RemoveKinematic(btRigidBody& o) {
    Unlist<&btCollisionObject::getUserIndex2, &btCollisionObject::setUserIndex2>(kinematic_, o);
    withMotionState_ -= o.getMotionState() != nullptr;
    if (o.getUserIndex3() >= 0) Unlist(awake_, o);
    std::erase(unsettled_, &o);
    btCollisionWorld::removeCollisionObject(&o);
}

void DynamicsWorld::Wake(btRigidBody& o) {
    o.forceActivationState(DISABLE_DEACTIVATION);
    if (o.getUserIndex3() >= 0) return;
    o.setUserIndex3(int(awake_.size()));
    awake_.push_back(&o);
}

// f(o) for each kinematic object not asleep, in no set order.
template <class F>
void DynamicsWorld::ForEachAwake(F&& f) {
    for (std::size_t i = 0; i < awake_.size();) {
        btRigidBody& o = *awake_[i];
        if (o.getActivationState() == ISLAND_SLEEPING) {
            Unlist(awake_, o);  // the last one took its place
            continue;
        }
        f(o);
        ++i;
    }
}

// Bullet's walk over every object measures those awake, in the world's order: only moving
// bodies and awake kinematic objects can be (static ones are put to sleep as they come, and
// nothing in a step wakes them).
void DynamicsWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) return btCollisionWorld::updateAabbs();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        measured_.Add(std::size_t(m_nonStaticRigidBodies[i]->getWorldArrayIndex()));
    ForEachAwake([&](btRigidBody& o) { measured_.Add(std::size_t(o.getWorldArrayIndex())); });
    measured_.Drain([&](std::size_t i) {
        btCollisionObject* o = m_collisionObjects[int(i)];
        if (o->isActive()) Measure(*o);
    });
}

// Bullet's updateSingleAabb, with the bounds of boxes and capsules worked out inline; an
// object grown too big is left to Bullet's, which takes it out of the simulation.
void DynamicsWorld::Measure(btCollisionObject& o) {
    const btCollisionShape& shape = *o.getCollisionShape();
    btVector3 lo, hi;
    ShapeBounds(shape, o.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    if (getDispatchInfo().m_useContinuous && o.getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !o.isStaticOrKinematicObject()) {
        btVector3 lo2, hi2;
        ShapeBounds(shape, o.getInterpolationWorldTransform(), lo2, hi2);
        lo2 -= threshold;
        hi2 += threshold;
        lo.setMin(lo2);
        hi.setMax(hi2);
    }
    if (o.isStaticObject() || (hi - lo).length2() < btScalar(1e12)) {
        auto& broadphase = *static_cast<LayeredBroadphase*>(m_broadphasePairCache);
        if (!broadphase.MoveWithinLeaf(o.getBroadphaseHandle(), lo, hi))
            broadphase.MoveOutOfLeaf(o.getBroadphaseHandle(), lo, hi, m_dispatcher1);
    } else {
        updateSingleAabb(&o);
    }
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    Unsettled(*body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    std::erase(unsettled_, body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

// The solver gives each kinematic object of a contact it solves a companion id, which it sets
// back to -1 after.
void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    unturned_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& b = *m_nonStaticRigidBodies[i];
        if (b.isStaticOrKinematicObject() || !(b.getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) ||
            !Unturning(b, info.m_timeStep))
            continue;
        b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        unturned_.push_back(&b);
    }
    if (!SolveIslands(info)) btDiscreteDynamicsWorld::solveConstraints(info);
    for (btRigidBody* b : unturned_) b->setFlags(b->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        const btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
        for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
            if (o->isStaticOrKinematicObject() && o->getCompanionId() != -2)
                unsettled_.push_back(const_cast<btCollisionObject*>(o));
    }
}

// Bullet's solveConstraints, step by step in its order, without the solver's island callback
// and its copies. With no body sharing an island, the union-find's elements stand in the
// moving bodies' order already, which Bullet's sort of them by island leaves as it is; with
// no two manifolds of one island, its sort of the manifolds by island has one outcome, the
// manifolds in their islands' order. Otherwise each sort is Bullet's own on the same array
// (the manifolds' one of the library's header, taken with the same order of comparisons).
bool DynamicsWorld::SolveIslands(btContactSolverInfo& info) {
    btSimulationIslandManager& islands = *getSimulationIslandManager();
    if (m_constraints.size() != 0 || !islands.getSplitIslands() || info.m_minimumSolverBatchSize <= 1 ||
        (info.m_reportSolverAnalytics & 1) || getDispatchInfo().m_deterministicOverlappingPairs)
        return false;
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), m_dispatcher1->getNumManifolds());
    btUnionFind& unions = islands.getUnionFind();
    if (!alone_) unions.sortIslands();
    const int count = unions.getNumElements();
    auto body = [&](int k) {
        return alone_ ? movers_[std::size_t(k)] : m_collisionObjects[unions.getElement(k).m_sz];
    };
    auto islandAt = [&](int k) { return alone_ ? k : unions.getElement(k).m_id; };
    auto islandEnd = [&](int start) {
        int end = start + 1;
        if (!alone_)
            while (end < count && unions.getElement(end).m_id == unions.getElement(start).m_id) ++end;
        return end;
    };

    // buildIslands: an island with no body awake sleeps; one with a body awake wakes its sleepers.
    for (int start = 0, end; start < count; start = end) {
        end = islandEnd(start);
        const int island = islandAt(start);
        bool sleeping = true;
        for (int k = start; k < end; ++k) {
            const btCollisionObject* o = body(k);
            if (o->getIslandTag() == island &&
                (o->getActivationState() == ACTIVE_TAG || o->getActivationState() == DISABLE_DEACTIVATION))
                sleeping = false;
        }
        for (int k = start; k < end; ++k) {
            btCollisionObject* o = body(k);
            if (o->getIslandTag() != island) continue;
            if (sleeping) {
                o->setActivationState(ISLAND_SLEEPING);
            } else if (o->getActivationState() == ISLAND_SLEEPING) {
                o->setActivationState(WANTS_DEACTIVATION);
                o->setDeactivationTime(0);
            }
        }
    }
    // Its walk over the manifolds, in their order: a kinematic object awake wakes what it
    // pushes, and a manifold with something awake that pushes goes to its island.
    kept_.resize(0);
    bool distinct = true;
    manifoldOf_.assign(std::size_t(count), nullptr);
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
        auto* a = const_cast<btCollisionObject*>(m->getBody0());
        auto* b = const_cast<btCollisionObject*>(m->getBody1());
        if (a->getActivationState() == ISLAND_SLEEPING && b->getActivationState() == ISLAND_SLEEPING) continue;
        if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING && a->hasContactResponse()) b->activate();
        if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse()) a->activate();
        if (!m_dispatcher1->needsResponse(a, b)) continue;
        const int island = IslandOf(*m);
        kept_.push_back({island, m});
        if (island < 0 || island >= count || manifoldOf_[std::size_t(island)]) distinct = false;
        else manifoldOf_[std::size_t(island)] = m;
    }
    // processIslands: the manifolds by island, then each island awake joins the solver's batch,
    // which goes to the solver whenever it holds more manifolds than its batch size.
    if (distinct) {
        kept_.resize(0);
        for (int island = 0; island < count; ++island)
            if (btPersistentManifold* m = manifoldOf_[std::size_t(island)]) kept_.push_back({island, m});
    } else {
        kept_.quickSort([](const Filed& x, const Filed& y) { return x.island < y.island; });
    }
    batchBodies_.clear();
    batchManifolds_.clear();
    auto solve = [&] {
        m_constraintSolver->solveGroup(batchBodies_.empty() ? nullptr : batchBodies_.data(), int(batchBodies_.size()),
                                       batchManifolds_.empty() ? nullptr : batchManifolds_.data(),
                                       int(batchManifolds_.size()), nullptr, 0, info, getDebugDrawer(), m_dispatcher1);
        batchBodies_.clear();
        batchManifolds_.clear();
    };
    const int manifolds = kept_.size();
    for (int start = 0, end, next = 0; start < count; start = end) {
        end = islandEnd(start);
        const int island = islandAt(start);
        const std::size_t before = batchBodies_.size();
        bool sleeping = true;
        for (int k = start; k < end; ++k) {
            btCollisionObject* o = body(k);
            batchBodies_.push_back(o);
            sleeping = sleeping && !o->isActive();
        }
        int first = next;
        if (next < manifolds && kept_[next].island == island)
            for (++next; next < manifolds && kept_[next].island == island;) ++next;
        if (sleeping) {
            batchBodies_.resize(before);
            continue;
        }
        for (; first < next; ++first) batchManifolds_.push_back(kept_[first].manifold);
        if (int(batchManifolds_.size()) > info.m_minimumSolverBatchSize) solve();
    }
    solve();
    m_constraintSolver->allSolved(info, m_debugDrawer);
    return true;
}

// What Bullet's own pass over every object does for the kinematic ones: each awake one's
// velocity from its move since the last step (its own alone, so the order is free). The
// angular part, most of the cost, is the one kept where both bases are its basis's bits.
void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    if (timeStep == 0) return;  // Bullet's leaves them as they are
    spins_.resize(kinematic_.size());
    spinKnown_.resize(kinematic_.size());
    if (!Same(spinStep_, timeStep)) {
        spinStep_ = timeStep;
        std::fill(spinKnown_.begin(), spinKnown_.end(), 0);
    }
    ForEachAwake([&](btRigidBody& o) {
        const auto place = std::size_t(o.getUserIndex2());
        Spin& s = spins_[place];
        const btTransform &from = o.getInterpolationWorldTransform(), &to = o.getWorldTransform();
        const bool still = Same(from.getBasis(), to.getBasis());
        if ((withMotionState_ != 0 && o.getMotionState()) || !still || !spinKnown_[place] ||
            !Same(s.basis, to.getBasis())) {
            o.saveKinematicState(timeStep);
            // A motion state may have set the pose the velocity came from.
            spinKnown_[place] = still && (withMotionState_ == 0 || !o.getMotionState());
            if (spinKnown_[place]) {
                s.basis = to.getBasis();
                s.velocity = o.getAngularVelocity();
            }
            return;
        }
        const btVector3 linear = (to.getOrigin() - from.getOrigin()) / timeStep;
        o.setLinearVelocity(linear);
        o.setAngularVelocity(s.velocity);
        o.setInterpolationLinearVelocity(linear);
        o.setInterpolationAngularVelocity(s.velocity);
        o.setInterpolationWorldTransform(to);
    });
}

btScalar DynamicsWorld::Damping(btScalar damping, btScalar timeStep, btScalar (&kept)[3]) {
    if (damping != kept[0] || timeStep != kept[1]) {
        kept[0] = damping;
        kept[1] = timeStep;
        kept[2] = btPow(btScalar(1) - damping, timeStep);
    }
    return kept[2];
}

// Bullet's integration of the body's pose over the step; its turn (a quaternion's round trip,
// most of the cost) is what it gave last time if basis, spin and step are the same bits.
void DynamicsWorld::Integrate(btRigidBody& body, Motion& m, btScalar timeStep, btTransform& out) {
    const btTransform& from = body.getWorldTransform();
    for (Turn& t : m.turns) {
        if (!(Same(t.from, from.getBasis()) && Same(t.spin, body.getAngularVelocity()) && t.known && Same(t.step, timeStep)))
            continue;
        out.setOrigin(from.getOrigin() + body.getLinearVelocity() * timeStep);
        out.setBasis(t.to);
        return;
    }
    body.predictIntegratedTransform(timeStep, out);
    Turn& t = m.turns[m.older];
    m.older ^= 1;
    t.from = from.getBasis();
    t.spin = body.getAngularVelocity();
    t.step = timeStep;
    t.to = out.getBasis();
    t.known = true;
}

// Bullet's proceedToTransform for a moving body; the world inverse inertia is left as it is
// when it is the one worked out last from this basis and the same local inertia.
void DynamicsWorld::Proceed(btRigidBody& body, Motion& m, const btTransform& to) {
    body.setInterpolationWorldTransform(to);
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.setWorldTransform(to);
    if (m.measured && Same(m.basis, to.getBasis()) && Same(m.local, body.getInvInertiaDiagLocal()) &&
        Same(m.inertia, body.getInvInertiaTensorWorld()))
        return;
    body.updateInertiaTensor();
    m.basis = to.getBasis();
    m.local = body.getInvInertiaDiagLocal();
    m.inertia = body.getInvInertiaTensorWorld();
    m.measured = true;
}

// Bullet's: each moving body damped (its pow worked out once for all) and its pose at the
// step's end predicted. The scene's bodies take no additional damping.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    motions_.resize(std::size_t(m_nonStaticRigidBodies.size()));
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (body.isStaticOrKinematicObject()) continue;
        btVector3 linear = body.getLinearVelocity(), angular = body.getAngularVelocity();
        linear *= Damping(body.getLinearDamping(), timeStep, linearDamping_);
        angular *= Damping(body.getAngularDamping(), timeStep, angularDamping_);
        body.setLinearVelocity(linear);
        body.setAngularVelocity(angular);
        Integrate(body, motions_[std::size_t(i)], timeStep, body.getInterpolationWorldTransform());
    }
}

// Bullet's, for bodies with no motion threshold (ours): each active moving body goes to the
// pose its velocities give.
void DynamicsWorld::integrateTransforms(btScalar timeStep) {
    if (m_applySpeculativeContactRestitution) return btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
            return btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    motions_.resize(std::size_t(m_nonStaticRigidBodies.size()));
    btTransform to;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        body.setHitFraction(1);
        if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
        Motion& m = motions_[std::size_t(i)];
        Integrate(body, m, timeStep, to);
        Proceed(body, m, to);
    }
}

// Bullet's pass sweeps the bodies that move further in a step than their motion threshold;
// with none set (ours never are), all that is left of it is each body's hit fraction.
void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
            return btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
}

// Bullet's, step for step, but for its walks over everything: the moving bodies are numbered
// in the world's order, as its walk over all objects does, and the static and kinematic ones
// are set as it sets them only where they may not hold that already. It unites the sides of
// every pair that merges islands, and only two moving bodies do, so only the pairs of two
// bodies are looked at, in the array's order.
void DynamicsWorld::calculateSimulationIslands() {
    btSimulationIslandManager& islands = *getSimulationIslandManager();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (!m_nonStaticRigidBodies[i]->isStaticOrKinematicObject())
            moverPlaces_.Add(std::size_t(m_nonStaticRigidBodies[i]->getWorldArrayIndex()));
    movers_.clear();
    moverPlaces_.Drain([&](std::size_t i) { movers_.push_back(static_cast<btRigidBody*>(m_collisionObjects[int(i)])); });
    const int count = int(movers_.size());
    for (int i = 0; i < count; ++i) {
        movers_[std::size_t(i)]->setIslandTag(i);
        movers_[std::size_t(i)]->setCompanionId(-1);
        movers_[std::size_t(i)]->setHitFraction(1);
    }
    for (btCollisionObject* o : unsettled_) {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
        o->setHitFraction(1);
    }
    unsettled_.clear();
    islands.initUnionFind(count);
    btUnionFind& unions = islands.getUnionFind();
    const btBroadphasePairArray& pairs = getPairCache()->getOverlappingPairArray();
    static_cast<const LayeredBroadphase*>(getBroadphase())->Pairs().ForEachOfBodies([&](int slot) {
        const btBroadphasePair& pair = pairs[slot];
        auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (a && a->mergesSimulationIslands() && b && b->mergesSimulationIslands())
            unions.unite(a->getIslandTag(), b->getIslandTag());
    });
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        const btCollisionObject* a = m_predictiveManifolds[i]->getBody0();
        const btCollisionObject* b = m_predictiveManifolds[i]->getBody1();
        if (a && !a->isStaticOrKinematicObject() && b && !b->isStaticOrKinematicObject())
            unions.unite(a->getIslandTag(), b->getIslandTag());
    }
    for (int i = 0; i < m_constraints.size(); ++i) {
        const btTypedConstraint* c = m_constraints[i];
        if (!c->isEnabled()) continue;
        const btRigidBody& a = c->getRigidBodyA();
        const btRigidBody& b = c->getRigidBodyB();
        if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject()) unions.unite(a.getIslandTag(), b.getIslandTag());
    }
    // Bullet's storeIslandActivationState, for the moving bodies.
    alone_ = true;
    for (int i = 0; i < count; ++i) {
        btRigidBody& o = *movers_[std::size_t(i)];
        unions.getElement(i).m_sz = o.getWorldArrayIndex();
        const int island = unions.find(i);
        o.setIslandTag(island);
        o.setCompanionId(-1);
        alone_ = alone_ && island == i;
    }
}

}  // namespace engine::physics_detail
