#pragma once
// Internal to the physics layer: Bullet's dynamics world as PhysicsScene steps it.
#include <cstdint>
#include <vector>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "engine/core/IndexSet.h"

namespace engine::physics_detail {

// Bullet's world, which walks its lists of objects several times a step; each pass here does
// what Bullet's does, to the bit, over only what it can change. Kinematic objects (the
// people's colliders, hundreds of them) stay out of its list of moving bodies, where every
// pass would skip them, and the velocities they give are worked out from a list of their
// own. Its broadphase is a LayeredBroadphase, whose pair cache says which pairs hold a
// moving body.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    using btDiscreteDynamicsWorld::addRigidBody;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    // A kinematic object, added as a plain collision object.
    void AddKinematic(btRigidBody& o, int group);
    void RemoveKinematic(btRigidBody& o);
    // Keeps a kinematic object from sleeping. It is woken here and nowhere else: the passes
    // over what is awake go by the list this keeps.
    void Wake(btRigidBody& o);

    void updateAabbs() override;
    // Bullet's updateSingleAabb, the bounds of boxes and capsules worked out inline.
    void Measure(btCollisionObject& o);

protected:
    void saveKinematicState(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;
    void integrateTransforms(btScalar timeStep) override;

private:
    // Bullet's integration turns basis `from` by `spin` over `step` into `to`.
    // What a turn is told by, basis and spin, share its first cache line: a body that
    // settled on two bases reads the other turn's second line only where it is the one.
    struct alignas(64) Turn {
        btMatrix3x3 from = btMatrix3x3::getIdentity();
        btVector3 spin{0, 0, 0};
        btMatrix3x3 to;
        btScalar step = 0;
        bool known = false;
    };
    // What a moving body's step last worked out from inputs that often come again bit for bit,
    // each kept with the inputs it came from. A body kept from turning still has its basis
    // taken through a quaternion and back each step, which settles on one or two bases.
    struct Motion {
        Turn turns[2];
        int older = 0;
        btMatrix3x3 basis, inertia;  // Bullet's world inverse inertia of `basis`
        btVector3 local{0, 0, 0};
        bool measured = false;
    };
    // A kinematic object's angular velocity Bullet worked out when both its bases (at the last
    // two steps' starts) were `basis`, over the step of spinStep_: walking straight, those are
    // the same bits step after step. Only a basis kept since the step before can repeat the two,
    // so one is kept, and the record takes a cache line of its own.
    struct alignas(64) Spin {
        btMatrix3x3 basis;
        btVector3 velocity{0, 0, 0};
    };
    // Bullet's island pass and solve for worlds with no joints; false, having done nothing, for
    // others.
    bool SolveIslands(btContactSolverInfo& info);
    void Integrate(btRigidBody& body, Motion& m, btScalar timeStep, btTransform& out);
    void Proceed(btRigidBody& body, Motion& m, const btTransform& to);
    // Bullet's damping factor pow(1 - damping, step), kept for the last damping and step.
    btScalar Damping(btScalar damping, btScalar timeStep, btScalar (&kept)[3]);

    void Unsettled(btCollisionObject& o) {
        if (o.isStaticOrKinematicObject()) unsettled_.push_back(&o);
    }

    std::vector<btRigidBody*> kinematic_;  // each knows its place by its user index 2
    // Of those, every one not asleep, and some put to sleep since (dropped as they are met):
    // a seated crowd sleeps. Each listed one knows its place by its user index 3, others hold -1.
    std::vector<btRigidBody*> awake_;
    template <class F>
    void ForEachAwake(F&& f);
    engine::IndexSet measured_;  // updateAabbs' objects by their places in the world's list
    // The island pass leaves every static and kinematic object at island -1, companion -2
    // and hit fraction 1, which they keep but for these: new ones, and those the solver
    // numbered since (it leaves them at companion -1).
    std::vector<btCollisionObject*> unsettled_;
    std::vector<btRigidBody*> movers_;  // the island pass's moving bodies, in the world's order
    engine::IndexSet moverPlaces_;      // their places in the world's list, to order them by
    bool alone_ = false;                // whether no two of them share an island
    // SolveIslands': the manifolds it keeps with their islands (sorted by those alone, as
    // Bullet's sort compares them), the one manifold of each island where none has two, and
    // the batch handed to the solver.
    struct Filed {
        int island;
        btPersistentManifold* manifold;
    };
    btAlignedObjectArray<Filed> kept_;
    std::vector<btPersistentManifold*> manifoldOf_;
    std::vector<btCollisionObject*> batchBodies_;
    std::vector<btPersistentManifold*> batchManifolds_;
    // By place in the list of moving bodies and in kinematic_. Each entry is used only where its
    // inputs match, so a place that passes to another object needs no clearing.
    std::vector<Motion> motions_;
    std::vector<Spin> spins_;
    std::vector<std::uint8_t> spinKnown_;  // whether the place's Spin holds one
    btScalar spinStep_ = 0;
    // Kinematic objects added with a motion state, which Bullet reads their pose from each
    // step. The scene's have none, and none is given one once added: while this is 0, their
    // records' motion state is not read.
    int withMotionState_ = 0;
    btScalar linearDamping_[3] = {-1, 0, 0}, angularDamping_[3] = {-1, 0, 0};  // damping, step, factor
    std::vector<btRigidBody*> unturned_;  // bodies whose gyroscopic term the solver is spared this step
};

}  // namespace engine::physics_detail
