#pragma once
// Internal to the physics layer: Bullet's dynamics world as PhysicsScene steps it.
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

protected:
    void saveKinematicState(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;

private:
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
};

}  // namespace engine::physics_detail
