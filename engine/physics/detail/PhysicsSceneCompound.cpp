#include "engine/physics/detail/PhysicsSceneCompound.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/detail/Shapes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::physics_detail {

#if defined(__SSE2__)
namespace {

// Bullet's scalar code works each float out as (x * a + y * b) + z * c, then + d: here the
// same operations in the same order, four lanes at a time. The fourth lane, which Bullet's
// vectors hold at zero, is cleared.
template <int k>
__m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k));
}

// v.x r0 + v.y r1 + v.z r2, lane by lane.
__m128 Combine(__m128 v, __m128 r0, __m128 r1, __m128 r2) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat<0>(v), r0), _mm_mul_ps(Splat<1>(v), r1)), _mm_mul_ps(Splat<2>(v), r2));
}

struct Frame {
    explicit Frame(const btTransform& t)
        : rows{_mm_loadu_ps(t.getBasis()[0]), _mm_loadu_ps(t.getBasis()[1]), _mm_loadu_ps(t.getBasis()[2])},
          origin(_mm_loadu_ps(t.getOrigin())) {
        const __m128 zero = _mm_setzero_ps();
        const __m128 xy = _mm_unpacklo_ps(rows[0], rows[1]), zw = _mm_unpackhi_ps(rows[0], rows[1]);
        const __m128 x0 = _mm_unpacklo_ps(rows[2], zero), z0 = _mm_unpackhi_ps(rows[2], zero);
        columns[0] = _mm_movelh_ps(xy, x0);
        columns[1] = _mm_movehl_ps(x0, xy);
        columns[2] = _mm_movelh_ps(zw, z0);
    }
    __m128 rows[3], columns[3], origin;
};

btTransform Compose(const __m128 (&rows)[3], const __m128 (&columns)[3], __m128 origin, const btTransform& b) {
    const Frame f(b);
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    btTransform t;
    for (int i = 0; i < 3; ++i)
        _mm_storeu_ps(t.getBasis()[i], _mm_and_ps(Combine(rows[i], f.rows[0], f.rows[1], f.rows[2]), xyz));
    _mm_storeu_ps(t.getOrigin(), _mm_and_ps(_mm_add_ps(Combine(f.origin, columns[0], columns[1], columns[2]), origin), xyz));
    return t;
}

}  // namespace

btTransform Times(const btTransform& a, const btTransform& b) {
    const Frame f(a);
    return Compose(f.rows, f.columns, f.origin, b);
}

// The inverse's rows are a's columns, its origin the rows taken by -origin.
btTransform InverseTimes(const btTransform& a, const btTransform& b) {
    const Frame f(a);
    const __m128 back = _mm_xor_ps(f.origin, _mm_set1_ps(-0.0f));
    return Compose(f.columns, f.rows, Combine(back, f.rows[0], f.rows[1], f.rows[2]), b);
}
#else
btTransform Times(const btTransform& a, const btTransform& b) { return a * b; }
btTransform InverseTimes(const btTransform& a, const btTransform& b) { return a.inverse() * b; }
#endif

// The dispatcher's pool holds algorithms of the sizes its configuration makes.
static_assert(sizeof(OneChildCompoundAlgorithm) == sizeof(btCompoundCollisionAlgorithm));

// Bullet's processCollision with its leaf callback, step by step in its order.
void OneChildCompoundAlgorithm::processCollision(const btCollisionObjectWrapper* body0Wrap,
                                                 const btCollisionObjectWrapper* body1Wrap,
                                                 const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
    const btCollisionObjectWrapper* colObjWrap = m_isSwapped ? body1Wrap : body0Wrap;
    const btCollisionObjectWrapper* otherObjWrap = m_isSwapped ? body0Wrap : body1Wrap;
    const auto* compound = static_cast<const btCompoundShape*>(colObjWrap->getCollisionShape());
    const btDbvt* tree = compound->getDynamicAabbTree();
    if (compound->getNumChildShapes() != 1 || !tree || !tree->m_root || !tree->m_root->isleaf() ||
        tree->m_root->dataAsInt != 0 ||
        gCompoundChildShapePairCallback || resultOut->m_closestPointDistanceThreshold > 0 || colObjWrap->m_preTransform)
        return btCompoundCollisionAlgorithm::processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);

    if (compound->getUpdateRevision() != m_compoundShapeRevision) {
        removeChildAlgorithms();
        preallocateChildAlgorithms(body0Wrap, body1Wrap);
        m_compoundShapeRevision = compound->getUpdateRevision();
    }
    if (m_childCollisionAlgorithms.size() == 0) return;

    // The contact points the child's manifolds hold, moved with the bodies since the last step.
    if (btCollisionAlgorithm* child = m_childCollisionAlgorithms[0]) {
        thread_local btManifoldArray manifolds;  // Bullet's keeps one per algorithm, as scratch
        manifolds.resize(0);
        child->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m)
            if (manifolds[m]->getNumContacts()) {
                resultOut->setPersistentManifold(manifolds[m]);
                resultOut->refreshContactPoints();
                resultOut->setPersistentManifold(nullptr);
            }
        manifolds.resize(0);
    }

    // The tree walk: the other's bounds in the compound's space against the leaf's.
    const btScalar threshold = resultOut->m_closestPointDistanceThreshold;
    const btVector3 extra(threshold, threshold, threshold);
    btTransform otherInCompoundSpace = InverseTimes(colObjWrap->getWorldTransform(), otherObjWrap->getWorldTransform());
    btVector3 localAabbMin, localAabbMax;
    ShapeBounds(*otherObjWrap->getCollisionShape(), otherInCompoundSpace, localAabbMin, localAabbMax);
    localAabbMin -= extra;
    localAabbMax += extra;
    const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(localAabbMin, localAabbMax);
    const bool reached = Intersect(tree->m_root->volume, bounds);

    // The child's bounds in the world and the other's, as the leaf callback and then the
    // closing pass each work them out.
    const btCollisionShape* childShape = compound->getChildShape(0);
    const btTransform& childTrans = compound->getChildTransform(0);
    btTransform newChildWorldTrans;
    btVector3 childMin, childMax, otherMin, otherMax;
    auto measure = [&] {
        newChildWorldTrans = Times(colObjWrap->getWorldTransform(), childTrans);
        ShapeBounds(*childShape, newChildWorldTrans, childMin, childMax);
        ShapeBounds(*otherObjWrap->getCollisionShape(), otherObjWrap->getWorldTransform(), otherMin, otherMax);
    };
    btCollisionAlgorithm*& algo = m_childCollisionAlgorithms[0];
    if (reached) {
        // The leaf callback: the child's algorithm, with a wrapper standing for the child.
        measure();
        btVector3 aabbMin0 = childMin, aabbMax0 = childMax;
        aabbMin0 -= extra;
        aabbMax0 += extra;
        if (TestAabbAgainstAabb2(aabbMin0, aabbMax0, otherMin, otherMax)) {
            const btTransform preTransform = childTrans;
            btCollisionObjectWrapper compoundWrap(colObjWrap, childShape, colObjWrap->getCollisionObject(),
                                                  newChildWorldTrans, preTransform, -1, 0);
            if (!algo)
                algo = m_dispatcher->findAlgorithm(&compoundWrap, otherObjWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
            const btCollisionObjectWrapper* tmpWrap = nullptr;
            if (resultOut->getBody0Internal() == colObjWrap->getCollisionObject()) {
                tmpWrap = resultOut->getBody0Wrap();
                resultOut->setBody0Wrap(&compoundWrap);
                resultOut->setShapeIdentifiersA(-1, 0);
            } else {
                tmpWrap = resultOut->getBody1Wrap();
                resultOut->setBody1Wrap(&compoundWrap);
                resultOut->setShapeIdentifiersB(-1, 0);
            }
            algo->processCollision(&compoundWrap, otherObjWrap, dispatchInfo, resultOut);
            if (resultOut->getBody0Internal() == colObjWrap->getCollisionObject()) resultOut->setBody0Wrap(tmpWrap);
            else resultOut->setBody1Wrap(tmpWrap);
        }
    }
    // The closing pass: the child's algorithm goes once its bounds and the other's part.
    if (!algo) return;
    if (!reached) measure();
    if (!TestAabbAgainstAabb2(childMin, childMax, otherMin, otherMax)) {
        algo->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(algo);
        algo = nullptr;
    }
}

btCollisionAlgorithm* OneChildCompoundAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(OneChildCompoundAlgorithm));
    return new (memory) OneChildCompoundAlgorithm(ci, body0, body1, m_swapped);
}

void OneChildCompoundAlgorithm::Register(btCollisionDispatcher& dispatcher, CreateFunc& compoundFirst,
                                         CreateFunc& compoundSecond) {
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
        if (other == COMPOUND_SHAPE_PROXYTYPE) continue;
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &compoundFirst);
        dispatcher.registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, &compoundSecond);
    }
}

}  // namespace engine::physics_detail
