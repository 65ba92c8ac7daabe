#include "game/cabin/OxygenMask.h"

#include "engine/animation/Animator.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

CABINDRILL_COMPONENT(OxygenMask);

void OxygenMask::Start() {
    free = true;
    myAnimator = gameObject().GetComponent<engine::Animator>();
    timeBeforeDeactive = kSettleSeconds;
    timeFromStartOrTrigger = 0.0f;
}

void OxygenMask::Update() {
    if (!myAnimator || !myAnimator->enabled()) return;
    if (timeFromStartOrTrigger > timeBeforeDeactive)
        myAnimator->SetEnabled(false);
    else
        timeFromStartOrTrigger += engine::Time::deltaTime();
}

void OxygenMask::RunAnimatorFor(float seconds) {
    // A level script may drop the masks before their first frame.
    if (!myAnimator) myAnimator = gameObject().GetComponent<engine::Animator>();
    if (myAnimator) myAnimator->SetEnabled(true);
    timeBeforeDeactive = seconds;
    timeFromStartOrTrigger = 0.0f;
}

void OxygenMask::TriggerMask() {
    RunAnimatorFor(kDropSeconds);
    if (myAnimator) {
        myAnimator->SetBool("Down", true);
        myAnimator->SetCullingMode(engine::AnimatorCullingMode::CullCompletely);
    }
}

void OxygenMask::CanDetach() { RunAnimatorFor(kDetachSeconds); }
