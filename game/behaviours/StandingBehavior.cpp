/*
 * Prepares the state that standing behaviours share. The animator must be found first, because the
 * locomotion is built on its pointer.
 */
#include "game/behaviours/StandingBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"

void StandingBehavior::Start() {
    completed = false;
    animator = AnimatorOn(gameObject());
    locomotion = std::make_unique<QuorvinLocomotion>(animator.get());
    user = world().FindWithTag("Player");
    timeFromStart = 0.0f;
}
