/*
 * Plays two gestures through the animator: a push with a delayed sound, and a lean to one side.
 * Start picks the animation from the person's pose or from `target` before it calls the base
 * Start, and Update asks for it, waits until it has played and completes. The push also counts
 * down to its sound in Update, and its IK callback holds the right hand at the pose Start
 * recorded.
 */
#include "game/behaviours/PushBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/Passenger.h"

CABINDRILL_BEHAVIOR(PushBehavior);
CABINDRILL_BEHAVIOR(LeanBehavior);

void PushBehavior::Start() {
    TakePerson();
    Person* p = myPerson.get();
    engine::Animator* a = myAnimator.get();
    // The state to wait for and the trigger must be chosen together. In the two seat poses
    // `target` becomes part of the trigger, so "Left" gives "PushLeft"; otherwise it is ignored.
    if (a && a->GetBool("Seated")) {
        animationName = "PushSeated";
        triggerName = "Push" + target;
    } else if (a && a->GetBool("OnSeatBlock")) {
        animationName = "PushOnSeatBlock";
        triggerName = "Push" + target;
    } else {
        animationName = "PushOnAisle";
        triggerName = "PushForward";
    }
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    if (engine::AudioSource* s = myAudioSource.get()) {
        s->SetClip(engine::AudioClip::Load("Sounds/Passengers/WrongBehavior"));
        s->SetLoop(false);
        hasClipToPlay = true;
    }
    auto* passenger = dynamic_cast<Passenger*>(p);
    engine::Transform* hand = transform().Find(kRightHandPath);
    holdsHand_ = passenger && passenger->hasLuggage && hand;
    if (holdsHand_) {
        // Recorded before the gesture moves the arm. The turn is multiplied on the left, so it
        // goes round the world's forward axis and not the hand's own.
        originalHandPosition = hand->position();
        float turn = passenger->IsFacedTowardsFront() ? 90.0f : -90.0f;
        originalHandRotation = engine::Quaternion::AngleAxis(turn, engine::Vector3::forward()) * hand->rotation();
    }
    GestureBehavior::Start();
}

void PushBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    if (!a) return;
    // Counts down from 1 and plays on the frame that crosses below zero; the value then stays
    // negative, which keeps the sound from repeating. It stands before the switch because the
    // cases there return.
    if (soundIn_ >= 0.0f) {
        soundIn_ -= engine::Time::deltaTime();
        if (soundIn_ < 0.0f)
            if (engine::AudioSource* s = myAudioSource.get()) s->Play();
    }
    switch (PollAnimation(*a, animationName, completeAfterMoving)) {
        case AnimationStep::Busy:
            // Busy after the trigger means that the shove is running. Clearing hasClipToPlay keeps
            // later busy frames from restarting the delay.
            if (hasClipToPlay && completeAfterMoving) {
                soundIn_ = 1.0f;
                hasClipToPlay = false;
            }
            return;
        case AnimationStep::Complete:
            Complete();
            return;
        case AnimationStep::Act:
            a->SetTrigger(triggerName);
            completeAfterMoving = true;
    }
}

void PushBehavior::OnAnimatorIK(engine::Animator& animator) {
    if (!holdsHand_) return;
    animator.SetIKPosition(engine::AvatarIKGoal::RightHand, originalHandPosition);
    animator.SetIKRotation(engine::AvatarIKGoal::RightHand, originalHandRotation);
    // Full weight lets the recorded pose replace the animated one entirely.
    animator.SetIKPositionWeight(engine::AvatarIKGoal::RightHand, 1.0f);
    animator.SetIKRotationWeight(engine::AvatarIKGoal::RightHand, 1.0f);
}

void LeanBehavior::Start() {
    TakePerson();
    bool left = target == "Left";
    animationName = left ? "IdleRiseUpLeft" : "IdleRiseUpRight";
    // The variant must match the state named above: 3 goes with the left rise and 5 with the
    // right. A target other than "Left" leans right.
    variant_ = left ? 3 : 5;
    GestureBehavior::Start();
}

void LeanBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    if (!a || !Settled(*a)) return;
    if (InState(*a, animationName)) {
        // Back to 0 while the rise plays, so that it is not entered again; being settled outside
        // that state afterwards means the lean is over.
        a->SetInteger("IdleVariant", 0);
        completeAfterMoving = true;
        return;
    }
    if (completeAfterMoving) {
        Complete();
        return;
    }
    a->SetInteger("IdleVariant", variant_);
}
