#pragma once
// Internal to the physics layer: the contacts of a dynamic body's compound with one child.
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

namespace engine::physics_detail {

// Bullet's a * b and a.inverse() * b, to the bit, without its calls and copies: the compound's
// contacts take two such products per pair and step.
btTransform Times(const btTransform& a, const btTransform& b);
btTransform InverseTimes(const btTransform& a, const btTransform& b);

// Bullet's compound algorithm, to the bit, for a compound of one child (a person's body
// holds one capsule): with a single leaf, its tree walk is one box test, and the pass that
// drops the child's algorithm once the bounds part reuses the child's pose and both bounds
// the leaf's test just worked out instead of working them out again. Any other compound is
// left to Bullet's own code.
class OneChildCompoundAlgorithm : public btCompoundCollisionAlgorithm {
public:
    using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool swapped) { m_swapped = swapped; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };
    // Puts it in the place of Bullet's compound algorithm against every other shape, both ways.
    static void Register(btCollisionDispatcher& dispatcher, CreateFunc& compoundFirst, CreateFunc& compoundSecond);
};

}  // namespace engine::physics_detail
