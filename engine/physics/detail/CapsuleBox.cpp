#include "engine/physics/detail/CapsuleBox.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace engine::physics_detail {

namespace {

// Closer than this (squared) to the core, the direction out is lost in rounding: the
// general test, with its penetration solver, takes it.
constexpr btScalar kLeastGap2 = 1e-8f;

btVector3 Clamped(const btVector3& p, const btVector3& h) {
    return {std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()), std::clamp(p.z(), -h.z(), h.z())};
}

btVector3 PointAt(const btVector3& a, const btVector3& b, btScalar t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return a + (b - a) * t;
}

}  // namespace

// The squared distance from the segment to the box is convex in t and, between the values
// of t where the segment crosses one of the box's six planes, a quadratic: the least of the
// pieces' least values is the answer.
SegmentNearest NearestOnSegment(const btVector3& a, const btVector3& b, const btVector3& h) {
    const btVector3 d = b - a;
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (btScalar plane : {-h[i], h[i]})
            if (btScalar t = (plane - a[i]) / d[i]; t > 0 && t < 1) {
                int at = n++;  // in order, among six at most
                for (; cuts[at - 1] > t; --at) cuts[at] = cuts[at - 1];
                cuts[at] = t;
            }
    }
    cuts[n++] = 1;
    btScalar best = 0, bestGap = BT_LARGE_FLOAT, flatGap = BT_LARGE_FLOAT;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar lo = cuts[k], hi = cuts[k + 1], mid = (lo + hi) * 0.5f;
        // On the piece, each coordinate stays below, within or above the box throughout.
        btScalar quad = 0, lin = 0;
        for (int i = 0; i < 3; ++i) {
            btScalar x = a[i] + d[i] * mid;
            if (x <= h[i] && x >= -h[i]) continue;
            btScalar off = a[i] - (x > h[i] ? h[i] : -h[i]);
            quad += d[i] * d[i];
            lin += d[i] * off;
        }
        btScalar t = quad > 0 ? std::clamp(-lin / quad, lo, hi) : lo;
        btVector3 p = PointAt(a, b, t);
        btScalar gap = (p - Clamped(p, h)).length2();
        if (gap < bestGap) {
            bestGap = gap;
            best = t;
        }
        if (quad == 0 && hi > lo) flatGap = std::min(flatGap, gap);
    }
    // A piece along which the distance holds still, as near as the best point (to rounding).
    bool alone = d.length2() == 0 || flatGap > bestGap * (1 + 1e-5f) + 1e-12f;
    return {best, alone};
}

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         btConvexPenetrationDepthSolver& deep)
    : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(ci.m_manifold), deep_(deep) {}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
    if (own_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

// The manifold comes, is kept up to date and goes as with Bullet's general test, so that
// the world's list of manifolds, and with it the order of the solver's contacts, stays the same.
void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
    if (!manifold_) {
        manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
        own_ = true;
    }
    result->setPersistentManifold(manifold_);

    const bool capsuleFirst = body0->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* cw = capsuleFirst ? body0 : body1;
    const btCollisionObjectWrapper* bw = capsuleFirst ? body1 : body0;
    const auto& capsule = *static_cast<const btCapsuleShape*>(cw->getCollisionShape());
    const auto& box = *static_cast<const btBoxShape*>(bw->getCollisionShape());
    const btTransform& boxPose = bw->getWorldTransform();
    const btTransform& capsulePose = cw->getWorldTransform();

    // The capsule's axis in the box's frame.
    const int up = capsule.getUpAxis();
    btVector3 centre = boxPose.invXform(capsulePose.getOrigin());
    btVector3 half = boxPose.getBasis().transposeTimes(capsulePose.getBasis()).getColumn(up) * capsule.getHalfHeight();
    btVector3 a = centre + half, b = centre - half;
    btVector3 core = box.getHalfExtentsWithoutMargin();
    SegmentNearest nearest = NearestOnSegment(a, b, core);
    btVector3 onAxis = PointAt(a, b, nearest.t);
    btVector3 onCore = Clamped(onAxis, core);
    btVector3 gap = onAxis - onCore;
    if (btScalar gap2 = gap.length2(); gap2 < kLeastGap2 || !nearest.alone) {
        General(body0, body1, *result);
    } else {
        btScalar length = btSqrt(gap2);
        btVector3 out = boxPose.getBasis() * (gap / length);  // from the box to the capsule
        btScalar distance = length - capsule.getRadius() - box.getMargin();
        // Bullet's normal points from the second body to the first, and the point is the
        // second body's.
        if (capsuleFirst) result->addContactPoint(out, boxPose * onCore + out * box.getMargin(), distance);
        else result->addContactPoint(-out, boxPose * onAxis - out * capsule.getRadius(), distance);
    }
    if (own_) result->refreshContactPoints();
}

// As Bullet's convex pair algorithm tests a capsule and a box.
void CapsuleBoxAlgorithm::General(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                  btManifoldResult& result) {
    auto* shape0 = static_cast<const btConvexShape*>(body0->getCollisionShape());
    auto* shape1 = static_cast<const btConvexShape*>(body1->getCollisionShape());
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(shape0, shape1, &simplex, &deep_);
    btGjkPairDetector::ClosestPointInput input;
    btScalar reach = shape0->getMargin() + shape1->getMargin() + manifold_->getContactBreakingThreshold() +
                     result.m_closestPointDistanceThreshold;
    input.m_maximumDistanceSquared = reach * reach;
    input.m_transformA = body0->getWorldTransform();
    input.m_transformB = body1->getWorldTransform();
    gjk.getClosestPoints(input, result, nullptr);
}

// The dispatcher's pool holds algorithms of the sizes its configuration makes, the general
// convex one among them, and takes a larger one without a word.
static_assert(sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                const btCollisionObjectWrapper* body0,
                                                                                const btCollisionObjectWrapper* body1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (memory) CapsuleBoxAlgorithm(ci, body0, body1, deep);
}

void CapsuleBoxAlgorithm::Register(btCollisionDispatcher& dispatcher, CreateFunc& create) {
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &create);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &create);
}

}  // namespace engine::physics_detail
