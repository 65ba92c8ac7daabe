#pragma once
// Internal to the physics layer: the contact of a capsule and a box, from the closest points
// of the capsule's axis and the box's core (the box less its margin), worked out exactly.
// Bullet's general convex test reaches the same contact by iteration, to within its tolerance,
// at several times the cost, and a crowd walking on the ground is one such pair per person and
// step. Left to that test: an axis that reaches into the core (a deep overlap, whose way out
// its penetration solver decides), and one that runs along a face, where no single point is
// nearest and which one it picks is its own (a player sliding along a wall moves by it).
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

// The parameter t in [0, 1] of the point a + t (b - a) of the segment nearest the box
// [-h, h] (in the box's frame); of several, the one nearest a, and `alone` false.
struct SegmentNearest {
    btScalar t;
    bool alone;
};
SegmentNearest NearestOnSegment(const btVector3& a, const btVector3& b, const btVector3& h);

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, btConvexPenetrationDepthSolver& deep);
    ~CapsuleBoxAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    // Only for continuous collision detection, which the world does not ask for.
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && own_) manifolds.push_back(manifold_);
    }

    // For both orders of the pair.
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
        btGjkEpaPenetrationDepthSolver deep;
    };
    // Puts it in the dispatcher's place of Bullet's general test for capsules and boxes.
    static void Register(btCollisionDispatcher& dispatcher, CreateFunc& create);

private:
    void General(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                 btManifoldResult& result);

    btPersistentManifold* manifold_;
    bool own_ = false;
    btConvexPenetrationDepthSolver& deep_;
};

}  // namespace engine::physics_detail
