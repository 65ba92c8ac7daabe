#pragma once
// Internal to the physics layer: Bullet's contact solver, sparing the rows of bodies already at rest.
#include <cstdint>
#include <vector>

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace engine::physics_detail {

// Bullet's iterations go on over every row of a batch until the last of its bodies has settled;
// most people outside reach rest (an iteration that changes no bit of their velocities or
// impulses) after a few, and are then solved again and again to the same bits. A body whose
// rows all push against things that never move (no inverse mass or inertia on their side) is
// its own system: once one iteration leaves all of it as it was, every later one would too,
// so its rows are passed over and their last results (residuals) stand in for them. Each row
// that is solved is solved by Bullet's own row functions, in Bullet's order.
class SettlingSolver : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                  btPersistentManifold** manifolds, int numManifolds, btTypedConstraint** constraints,
                                  int numConstraints, const btContactSolverInfo& info, btIDebugDraw* drawer) override;

private:
    // Whether this solve's rows are all contacts and friction, solved as this pass does.
    bool Plain(int numConstraints, const btContactSolverInfo& info) const;
    void Prepare();
    // A row's result now, or its kept one where its body has settled.
    template <bool Friction>
    void Row(int index, btScalar& residual);
    bool Still(int body) const;

    enum : std::uint8_t { kMoving, kFixed, kTied };  // a solver body's kind
    struct Body {
        btVector3 linear, angular;  // the deltas at the iteration's start
        std::uint8_t kind = kMoving;
        bool settled = false, changed = false;
    };
    struct Kept {
        int owner = -1;  // the moving body, where the other side is fixed
        int fixed = -1;
        btScalar square = 0;  // the residual's square at the last solve
    };
    std::vector<Body> bodies_;
    std::vector<Kept> contacts_, frictions_;
    std::vector<int> owners_;  // moving bodies of rows against fixed ones
    std::vector<int> fixed_;
    bool plain_ = false, settling_ = false;
};

}  // namespace engine::physics_detail
