/*
 * Lowers a person into the crouched walk and stands them up again by switching the animator's
 * "BentDown" flag, with isBentDown on the person changed in the same step. Each frame first asks
 * whether the awaited state is current, then waits out any transition, and only then sets the
 * flag. Crouching also holds back the player's interaction until the pose is reached or the
 * behaviour is destroyed.
 */
#include "game/behaviours/BendingBehaviors.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserControls.h"

CABINDRILL_BEHAVIOR(BendDownBehavior);
CABINDRILL_BEHAVIOR(RiseBehavior);

void BendDownBehavior::Start() {
    completed = completeAfterMoving = false;
    myPerson = OwnerPerson();
    myAnimator = AnimatorOn(gameObject());
    myUserControls = EnabledPlayerControls(myPerson.get());
    if (UserControls* c = myUserControls.get()) c->DisableInteraction(false);
}

void BendDownBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p) return;
    if (InState(*a, animationName)) {
        if (UserControls* c = myUserControls.get()) c->EnableInteraction();
        completed = true;
        return;
    }
    if (!Settled(*a)) return;
    a->SetBool("BentDown", true);
    p->isBentDown = true;
    completeAfterMoving = true;
}

void BendDownBehavior::SafelyDestroy() {
    // completed means Update has already given interaction back, so only a crouch cut short
    // restores it here.
    if (UserControls* c = myUserControls.get(); c && !completed) c->EnableInteraction();
    QuorvinBehavior::SafelyDestroy();
}

void RiseBehavior::Start() {
    TakePerson();
    doneOnce = false;
    GestureBehavior::Start();
}

void RiseBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p) return;
    if (InState(*a, animationName)) {
        Complete();
        return;
    }
    if (doneOnce || !Settled(*a)) return;
    a->SetBool("BentDown", false);
    p->isBentDown = false;
    doneOnce = completeAfterMoving = true;
}
