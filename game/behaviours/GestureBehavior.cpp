/*
 * Locks the player when a gesture starts and gives the controls back either on completion or when
 * it is destroyed unfinished; the completed flag keeps a finished gesture from unlocking them a
 * second time.
 */
#include "game/behaviours/GestureBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/Person.h"

void GestureBehavior::Start() { LockPlayer(OwnerPerson()); }

void GestureBehavior::Complete() {
    if (!completed) UnlockPlayer(OwnerPerson());
    completed = true;
}

void GestureBehavior::SafelyDestroy() {
    if (!completed) UnlockPlayer(OwnerPerson());
    QuorvinBehavior::SafelyDestroy();
}

void AnimatedGestureBehavior::TakePerson() {
    completed = completeAfterMoving = false;
    myPerson = OwnerPerson();
    myAnimator = AnimatorOn(gameObject());
}
