/*
 * Each frame tests the guard, then either feeds the locomotion zero speed or, once the first
 * second is over, leaves the pose alone and only culls the animator.
 */
#include "game/behaviours/WaitBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "game/behaviours/BehaviorSupport.h"
#include "engine/core/World.h"
#include "game/common/Utils.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/SimulationManager.h"

CABINDRILL_BEHAVIOR(WaitBehavior);

void WaitBehavior::Update() {
    // Tested before the early return below, so the guard keeps being checked after the first
    // second.
    if (booleanConditionType && BooleanCondition::Evaluate(booleanConditionType, OwnerPerson(), target)) completed = true;
    if (timeFromStart > 1.0f) {
        if (engine::Animator* a = animator.get()) CullAnimator(*a, user.get(), gameObject(), NoAnimDistance());
        return;
    }
    timeFromStart += engine::Time::deltaTime();
    locomotion->Do(0.0f, 0.0f);
}
