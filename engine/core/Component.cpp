/*
 * Passes a component's switches, step-walk membership and routines on to its world, which keeps
 * the lists. Until GameObject::Attach sets world_, sitting out and rejoining do nothing, while the
 * routine calls need an attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!world_) return;  // not attached yet: the flag is all there is
    // Comes after enabled_ is set, which it reads, and before the world hears of the switch.
    RefreshStepping();
    if (draws_) ++world_->changes_.drawn;
    if (on && wakesOnEnable_) world_->WakeEnableWaiters(this);
    if (on)
        world_->EnableComponent(this);
    else
        world_->DisableComponent(this);
}

void Component::SitOutLateUpdate() {
    if (world_) world_->lateUpdaters_.SitOut(this);
}

void Component::RejoinLateUpdate() {
    if (world_) world_->lateUpdaters_.Rejoin(this);
}

void Component::SitOutUpdate() {
    if (world_) world_->updaters_.SitOut(this);
}

void Component::RejoinUpdate() {
    if (world_) world_->updaters_.Rejoin(this);
}

void Component::RejoinUpdateOnEnable(Component& sitter) {
    if (!world_) return;
    // SetEnabled looks at this flag before it wakes waiters, so an entry without it would not be
    // woken.
    wakesOnEnable_ = true;
    world_->enableWaiters_[this].emplace_back(&sitter);
}

RoutineId Component::StartCoroutine(Routine routine) { return world_->StartRoutine(*this, std::move(routine)); }
void Component::StopCoroutine(RoutineId id) { world_->StopRoutine(id); }
void Component::StopAllCoroutines() { world_->StopRoutinesOf(*this); }

}  // namespace engine
