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

// A mask hangs still nearly all the time: with its animator off it sits the frames out until
// the animator is switched on again, or it is told to run it.
void OxygenMask::Update() {
    engine::Animator* a = myAnimator.get();
    if (!a || !a->enabled()) {
        if (a) a->RejoinUpdateOnEnable(*this);
        SitOutUpdate();
        return;
    }
    if (timeFromStartOrTrigger > timeBeforeDeactive)
        a->SetEnabled(false);
    else
        timeFromStartOrTrigger += engine::Time::deltaTime();
}

void OxygenMask::RunAnimatorFor(float seconds) {
    // A level script may drop the masks before their first frame.
    if (!myAnimator) myAnimator = gameObject().GetComponent<engine::Animator>();
    if (myAnimator) myAnimator->SetEnabled(true);
    RejoinUpdate();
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
