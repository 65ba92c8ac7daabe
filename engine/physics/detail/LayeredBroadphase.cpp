#include "engine/physics/detail/LayeredBroadphase.h"

#include <bit>

#include "engine/physics/detail/ShapeRay.h"

namespace engine::physics_detail {

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                             collisionFilterGroup, collisionFilterMask, dispatcher);
    Insert(proxy, aabbMin, aabbMax);
    return proxy;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (auto it = leaves_.find(proxy); it != leaves_.end()) {
        trees_[std::size_t(it->second.tree)].remove(it->second.node);
        leaves_.erase(it);
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* dispatcher) {
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    auto it = leaves_.find(proxy);
    if (it == leaves_.end()) return;
    // Exact bounds: a ray through a neighbour's margin would cost a narrowphase test, and
    // rays far outnumber moves.
    btDbvtVolume exact = btDbvtVolume::FromMM(aabbMin, aabbMax);
    const btDbvtVolume& now = it->second.node->volume;
    if (now.Mins() != exact.Mins() || now.Maxs() != exact.Maxs())
        trees_[std::size_t(it->second.tree)].update(it->second.node, exact);
}

void LayeredBroadphase::Regroup(btBroadphaseProxy* proxy) {
    auto it = leaves_.find(proxy);
    if (it == leaves_.end() || it->second.tree == TreeOf(proxy)) return;
    trees_[std::size_t(it->second.tree)].remove(it->second.node);
    leaves_.erase(it);
    Insert(proxy, proxy->m_aabbMin, proxy->m_aabbMax);
}

int LayeredBroadphase::TreeOf(const btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto group = std::uint32_t(proxy->m_collisionFilterGroup);
    if (o->getUserIndex() == bodyTag_ || std::popcount(group) != 1) return kBodies;
    return std::countr_zero(group);
}

void LayeredBroadphase::Insert(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
    int tree = TreeOf(proxy);
    leaves_[proxy] = {tree, trees_[std::size_t(tree)].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy)};
}

void LayeredBroadphase::RayTest(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                                btCollisionWorld::RayResultCallback& result, bool anyHit) const {
    btVector3 dir = (to - from).normalized();
    btVector3 inverse(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0], dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                      dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
    unsigned signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    btScalar lambdaMax = dir.dot(to - from);

    auto test = [&](const btDbvtNode* leaf) {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(proxy)) return;
        // Bullet's general convex cast costs thousands of instructions per shape; where its
        // answer is certain, it is not run. Its distances are its own, so it still gives
        // those of the hits that are reported.
        RayVerdict v = JudgeRay(*o->getCollisionShape(), o->getWorldTransform(), from, to, result.m_closestHitFraction);
        if (v.kind == RayVerdict::Kind::Miss) return;
        if (v.kind == RayVerdict::Kind::Hit && anyHit) {
            btCollisionWorld::LocalRayResult hit(o, nullptr, v.normal, v.fraction);
            result.addSingleResult(hit, true);
            return;
        }
        btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
        btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(), result);
    };
    // btDbvt::rayTestInternal's walk, in its order, but over once the result wants no more.
    for (int t = 0; t <= kBodies && result.m_closestHitFraction > 0; ++t) {
        if (t < kBodies && !((layerMask >> t) & 1u)) continue;
        const btDbvtNode* root = trees_[std::size_t(t)].m_root;
        if (!root) continue;
        stack_.resize(0);
        stack_.push_back(root);
        while (stack_.size() && result.m_closestHitFraction > 0) {
            const btDbvtNode* node = stack_[stack_.size() - 1];
            stack_.pop_back();
            btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
            btScalar tmin = 1, lambdaMin = 0;
            if (!btRayAabb2(from, inverse, signs, bounds, tmin, lambdaMin, lambdaMax)) continue;
            if (node->isinternal()) {
                stack_.push_back(node->childs[0]);
                stack_.push_back(node->childs[1]);
            } else {
                test(node);
            }
        }
    }
}

}  // namespace engine::physics_detail
