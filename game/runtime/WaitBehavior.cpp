/*
 * Keeps a person standing still until a condition completes the behaviour. Start must run first,
 * since it creates the locomotion that Update feeds with zeros for about one second. After that
 * Update only switches the animator by distance to the player.
 */
#include "game/runtime/WaitBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/common/Utils.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/SimulationManager.h"

CABINDRILL_COMPONENT(WaitBehavior);

float NoAnimDistance() {
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    return sm ? sm->noAnimDistance : 0.0f;
}

void CullAnimator(engine::Animator& animator, const engine::GameObject* user, const engine::GameObject& self,
                  float range) {
    bool far = user && Utils::FloorDistance(user->transform().position(), self.transform().position()) > range;
    // An animator in mid-transition stays enabled, so it is not frozen between two states.
    if (far && !animator.IsInTransition(0)) animator.SetEnabled(false);
    else animator.SetEnabled(true);
}

void WaitBehavior::Start() {
    completed = false;
    animator = gameObject().GetComponent<engine::Animator>();
    if (animator) animator->SetEnabled(true);
    locomotion = std::make_unique<QuorvinLocomotion>(animator.get());
    user = world().FindWithTag("Player");
    timeFromStart = 0.0f;
}

void WaitBehavior::Update() {
    // Completion is only recorded; the rest of the update still runs.
    if (booleanConditionType && BooleanCondition::Evaluate(booleanConditionType, OwnerPerson(), target)) completed = true;
    if (timeFromStart > 1.0f) {
        if (engine::Animator* a = animator.get()) CullAnimator(*a, user.get(), gameObject(), NoAnimDistance());
        return;
    }
    timeFromStart += engine::Time::deltaTime();
    locomotion->Do(0.0f, 0.0f);
}
