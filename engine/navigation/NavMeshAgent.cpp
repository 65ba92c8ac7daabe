#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

CABINDRILL_COMPONENT(NavMeshAgent);

// Queries put a newly enabled agent on the mesh first (building the mesh if a scene
// has just brought surfaces): that is state the agent owes its callers, not a change.
// One on the mesh, with no build pending, is asked several times a frame: answered here.
bool NavMeshAgent::Ready() const {
    return system_ && ((slot_ >= 0 && !system_->dirty_) || system_->EnsurePlaced(const_cast<NavMeshAgent&>(*this)));
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (!Ready()) return false;
    return system_->Plan(*this, target);
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) {
    path.ClearCorners();
    if (!Ready()) return false;
    system_->CalculatePath(*this, target, path);
    return path.status() == NavMeshPathStatus::PathComplete;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
    if (!Ready()) return false;
    return system_->Follow(*this, path);
}

void NavMeshAgent::ResetPath() {
    if (system_) system_->ClearPath(*this);
}

bool NavMeshAgent::Warp(Vector3 position) { return system_ && system_->Warp(*this, position); }

bool NavMeshAgent::hasPath() const { return Ready() && system_->HasPath(*this); }

bool NavMeshAgent::isOnNavMesh() const { return Ready(); }

float NavMeshAgent::remainingDistance() const {
    return Ready() ? system_->RemainingDistance(*this) : Mathf::Infinity;
}

Vector3 NavMeshAgent::desiredVelocity() const {
    return Ready() ? system_->DesiredVelocity(*this) : Vector3::zero();
}

Vector3 NavMeshAgent::velocity() const { return Ready() ? system_->Velocity(*this) : Vector3::zero(); }

void NavMeshAgent::SetVelocity(Vector3 v) {
    velocity_ = v;
    velocitySet_ = system_ != nullptr;
}

}  // namespace engine
