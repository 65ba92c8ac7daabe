/*
 * Moves a person between sitting and standing through the animator's "Seated" flag and the
 * person's own isSeated. Each Start picks an animation name from the current pose; Update polls
 * that state, acts when the animator is free and completes after it. isSeated follows only at the
 * end of the animation, or in SafelyDestroy when standing up is cut short. An attempt with the
 * belt fastened changes neither flag.
 */
#include "game/behaviours/SeatingBehaviors.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/Passenger.h"

CABINDRILL_BEHAVIOR(SitDownBehavior);
CABINDRILL_BEHAVIOR(StandUpBehavior);

void SitDownBehavior::Start() {
    TakePerson();
    engine::Animator* a = myAnimator.get();
    animationName = a && a->GetBool("OnSeatBlock") ? "SitDownOnSeatBlock" : "SitDownOnAisle";
    GestureBehavior::Start();
}

void SitDownBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p) return;
    switch (PollAnimation(*a, animationName, completeAfterMoving)) {
        case AnimationStep::Busy: return;
        case AnimationStep::Complete:
            p->isSeated = true;
            Complete();
            return;
        case AnimationStep::Act:
            a->SetBool("Seated", true);
            completeAfterMoving = true;
    }
}

void StandUpBehavior::Start() {
    TakePerson();
    Person* p = myPerson.get();
    engine::Animator* a = myAnimator.get();
    movementDelay = engine::Random::Range(0.05f, 0.1f);
    timeSinceFree = timeFromStart_ = 0.0f;
    hasClipToPlay = false;
    // The belt is read once, here. Fastened() compares the name chosen now, so a belt opened or
    // closed later does not change how this run ends.
    if (p && p->hasSeatBeltFastened) {
        animationName = "StandUpFastened";
        myAudioSource = gameObject().GetComponent<engine::AudioSource>();
        if (engine::AudioSource* s = myAudioSource.get()) {
            s->SetClip(engine::AudioClip::Load("Sounds/Passengers/WrongBehavior"));
            s->SetLoop(false);
            hasClipToPlay = true;
        }
    } else if (a && a->GetBool("OnSeatBlock")) {
        animationName = "StandUpOnSeatBlock";
    } else {
        animationName = "StandUpOnAisle";
        if (p) p->AssignSeat(nullptr);
    }
    GestureBehavior::Start();
}

void StandUpBehavior::ResetPose() {
    // Only a Passenger is put back on its parent's origin; other persons keep the pose the
    // animation left.
    if (!dynamic_cast<Passenger*>(myPerson.get())) return;
    transform().SetLocalPosition(engine::Vector3::zero());
    transform().SetLocalRotation(engine::Quaternion::identity());
}

void StandUpBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p) return;
    timeFromStart_ += engine::Time::deltaTime();
    AnimationStep step = PollAnimation(*a, animationName, completeAfterMoving);
    if (step == AnimationStep::Busy) {
        // The sound waits for the trigger and for a moment more: with a delay of 0.08 it plays
        // from 0.33 s after Start. timeFromStart_ counts busy frames too, while timeSinceFree
        // counts only free ones.
        if (hasClipToPlay && completeAfterMoving && timeFromStart_ >= movementDelay + 0.25f) {
            if (engine::AudioSource* s = myAudioSource.get()) s->Play();
            hasClipToPlay = false;
        }
        return;
    }
    if (step == AnimationStep::Complete) {
        if (!Fastened()) p->isSeated = false;
        ResetPose();
        Complete();
        return;
    }
    timeSinceFree += engine::Time::deltaTime();
    if (timeSinceFree < movementDelay) return;
    if (Fastened()) a->SetTrigger("StandUpFastened");
    else a->SetBool("Seated", false);
    completeAfterMoving = true;
}

// Cut short, the behaviour jumps to the state a finished one would leave, so the animator and
// isSeated agree for whatever runs next. A belted person stays seated.
void StandUpBehavior::SafelyDestroy() {
    if (!completed) {
        Person* p = myPerson.get();
        if (!Fastened()) {
            if (engine::Animator* a = myAnimator.get()) a->SetBool("Seated", false);
            if (p) p->isSeated = false;
        }
        ResetPose();
    }
    GestureBehavior::SafelyDestroy();
}
