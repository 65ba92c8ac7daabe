// Bullet's solver iterations, passing over the rows of bodies that have settled.
#include "engine/physics/detail/SettlingSolver.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Math.h"

namespace engine::physics_detail {

namespace {

// +0 in every lane.
bool Nothing(const btVector3& v) {
    // Compared as bits, not values: -0 or NaN in any lane makes this false, and so does anything
    // left in the fourth lane.
    std::uint64_t lanes[2];
    std::memcpy(lanes, &v, sizeof(lanes));
    return (lanes[0] | lanes[1]) == 0;
}

// By value, so -0 passes and the fourth lane is ignored; a NaN fails, which leaves its body
// counted as moving.
bool Zero(const btVector3& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }

}  // namespace

// Read from the pools as they stand at iteration 0. Random or interleaved order is refused because
// the pass solves all contacts, then all friction, in one steady order.
bool SettlingSolver::Plain(int numConstraints, const btContactSolverInfo& info) const {
    return numConstraints == 0 && m_tmpSolverNonContactConstraintPool.size() == 0 &&
           m_tmpSolverContactRollingFrictionConstraintPool.size() == 0 &&
           !(info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS));
}

// A body of no inverse mass is fixed where no row turns it either: its deltas stay the zeros
// they start at (each row adds it a zero, or NaN, which stays). Each row against a fixed body
// belongs to its other side; a moving body with a row between two moving ones never settles.
void SettlingSolver::Prepare() {
    const int count = m_tmpSolverBodyPool.size();
    bodies_.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Body& b = bodies_[std::size_t(i)];
        b.kind = Zero(m_tmpSolverBodyPool[i].m_invMass) ? kFixed : kMoving;
        b.settled = b.changed = false;
    }
    // A nonzero angular component means the row can turn that side even where it has no inverse
    // mass, so the body can't count as fixed. Both pools go through this before any row is filed,
    // since filing relies on who is fixed.
    auto turns = [&](const btConstraintArray& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            const btSolverConstraint& c = rows[i];
            if (!Zero(c.m_angularComponentA)) bodies_[std::size_t(c.m_solverBodyIdA)].kind = kMoving;
            if (!Zero(c.m_angularComponentB)) bodies_[std::size_t(c.m_solverBodyIdB)].kind = kMoving;
        }
    };
    turns(m_tmpSolverContactConstraintPool);
    turns(m_tmpSolverContactFrictionConstraintPool);
    auto file = [&](const btConstraintArray& rows, std::vector<Kept>& kept) {
        kept.resize(std::size_t(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const int a = rows[i].m_solverBodyIdA, b = rows[i].m_solverBodyIdB;
            Body &x = bodies_[std::size_t(a)], &y = bodies_[std::size_t(b)];
            kept[std::size_t(i)].owner = -1;
            if (x.kind == kFixed && y.kind == kFixed) continue;
            if (x.kind != kFixed && y.kind != kFixed) {
                // Rows filed earlier may still name one of these as owner. Say row 0 joins body 2
                // to a fixed body and row 1 joins 2 to 3: row 0 keeps owner 2, but 2 is now tied,
                // never enters owners_, never settles, and so row 0 is solved in every iteration.
                x.kind = y.kind = kTied;
                continue;
            }
            kept[std::size_t(i)].owner = x.kind == kFixed ? b : a;
            kept[std::size_t(i)].fixed = x.kind == kFixed ? a : b;
        }
    };
    file(m_tmpSolverContactConstraintPool, contacts_);
    file(m_tmpSolverContactFrictionConstraintPool, frictions_);
    // Listed only after both pools are filed, as a friction row can still tie a body.
    owners_.clear();
    fixed_.clear();
    for (int i = 0; i < count; ++i) {
        Body& b = bodies_[std::size_t(i)];
        if (b.kind == kFixed) fixed_.push_back(i);
        if (b.kind != kMoving) continue;
        owners_.push_back(i);
        // The first iteration is compared with these, which need not be zero when it starts.
        b.linear = m_tmpSolverBodyPool[i].m_deltaLinearVelocity;
        b.angular = m_tmpSolverBodyPool[i].m_deltaAngularVelocity;
    }
    settling_ = !owners_.empty();
}

bool SettlingSolver::Still(int body) const {
    const btSolverBody& b = m_tmpSolverBodyPool[body];
    return Nothing(b.m_deltaLinearVelocity) && Nothing(b.m_deltaAngularVelocity);
}

template <bool Friction>
void SettlingSolver::Row(int index, btScalar& residual) {
    btSolverConstraint& c = Friction ? m_tmpSolverContactFrictionConstraintPool[index] : m_tmpSolverContactConstraintPool[index];
    Kept& k = (Friction ? frictions_ : contacts_)[std::size_t(index)];
    btScalar total = 0;
    if constexpr (Friction) {
        total = m_tmpSolverContactConstraintPool[c.m_frictionIndex].m_appliedImpulse;
        // Written as a negation so that a NaN impulse also leaves the row unsolved. The residual
        // is untouched too.
        if (!(total > btScalar(0))) return;
    }
    if (k.owner >= 0 && bodies_[std::size_t(k.owner)].settled) {
        // The fixed side's deltas feed the row as well, so the kept result holds only while they
        // are still zero. The friction limits need no update here: a settled body's contact
        // impulses have not changed a bit.
        if (settling_ && Still(k.fixed)) {
            residual = btMax(residual, k.square);
            return;
        }
        // Tied from here on, the body is skipped by the check that ends each iteration, and its
        // rows are solved until the next Prepare.
        bodies_[std::size_t(k.owner)].settled = false;
        bodies_[std::size_t(k.owner)].kind = kTied;
    }
    if constexpr (Friction) {
        // With friction 0.5 and a contact impulse of 4, the row may push between -2 and 2.
        c.m_lowerLimit = -(c.m_friction * total);
        c.m_upperLimit = c.m_friction * total;
    }
    const btScalar before = c.m_appliedImpulse;
    btSolverBody &a = m_tmpSolverBodyPool[c.m_solverBodyIdA], &b = m_tmpSolverBodyPool[c.m_solverBodyIdB];
    const btScalar r = Friction ? resolveSingleConstraintRowGeneric(a, b, c) : resolveSingleConstraintRowLowerLimit(a, b, c);
    const btScalar square = r * r;
    residual = btMax(residual, square);
    if (k.owner < 0) return;
    k.square = square;
    const btScalar after = c.m_appliedImpulse;
    // The impulse is checked apart from the velocities, whose bits can stay the same while it
    // changes. A NaN may repeat bit for bit, so it counts as a change and keeps its body from
    // settling.
    if (!SameBits(before, after) || std::isnan(square))
        bodies_[std::size_t(k.owner)].changed = true;
}

// Bullet's iteration for contacts and friction, each kind in its pool's order (friction rows
// bounded by their contact's impulse, solved only while it pushes), the residual the largest
// square of a row's result.
btScalar SettlingSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                              btPersistentManifold** manifolds, int numManifolds,
                                              btTypedConstraint** constraints, int numConstraints,
                                              const btContactSolverInfo& info, btIDebugDraw* drawer) {
    // Decided once per solve; later iterations rely on the same choice and on the records Prepare
    // made.
    if (iteration == 0) {
        plain_ = Plain(numConstraints, info);
        if (plain_) Prepare();
    }
    if (!plain_)
        return btSequentialImpulseConstraintSolver::solveSingleIteration(iteration, bodies, numBodies, manifolds, numManifolds,
                                                                         constraints, numConstraints, info, drawer);
    btScalar residual = 0;
    if (iteration >= info.m_numIterations) return residual;
    // All contacts go first, so each friction row is bounded by its contact's impulse from this
    // same iteration.
    for (int j = 0; j < m_tmpSolverContactConstraintPool.size(); ++j) Row<false>(m_orderTmpConstraintPool[j], residual);
    for (int j = 0; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j)
        Row<true>(m_orderFrictionConstraintPool[j], residual);
    if (!settling_) return residual;
    for (int i : fixed_)
        if (!Still(i)) {
            // One disturbed fixed body ends settling for the whole solve; Row then reopens each
            // settled body as it meets its rows.
            settling_ = false;
            return residual;
        }
    for (int i : owners_) {
        Body& b = bodies_[std::size_t(i)];
        if (b.kind != kMoving || b.settled) continue;
        const btSolverBody& s = m_tmpSolverBodyPool[i];
        // If iteration 3 ends on the bits it started from, with no impulse changed, the body's
        // rows are passed over from iteration 4.
        b.settled = !b.changed && SameBits(b.linear, s.m_deltaLinearVelocity) && SameBits(b.angular, s.m_deltaAngularVelocity);
        b.changed = false;
        b.linear = s.m_deltaLinearVelocity;
        b.angular = s.m_deltaAngularVelocity;
    }
    return residual;
}

}  // namespace engine::physics_detail
