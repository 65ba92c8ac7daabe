/*
 * Plays the seat belt gesture and keeps hasSeatBeltFastened in step with it. Start picks the delay
 * and the sound, then Update polls the animator: it waits out the delay, fires the trigger and
 * completes when the animation is over. One body serves both directions, and fastens_ decides
 * whether the flag is set with the trigger or cleared at completion.
 */
#include "game/behaviours/SeatBeltBehaviors.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(FastenSeatBeltBehavior);
CABINDRILL_BEHAVIOR(UnfastenSeatBeltBehavior);

void FastenSeatBeltBehavior::Start() {
    completed = completeAfterMoving = false;
    myCharacter = OwnerPerson();
    animator = AnimatorOn(gameObject());
    movementDelay = engine::Random::Range(0.05f, 0.1f);
    timeSinceFree = 0.0f;
    playedOnce = false;
    bool player = dynamic_cast<UserPassenger*>(myCharacter.get()) != nullptr;
    bool crew = dynamic_cast<CrewMember*>(myCharacter.get()) != nullptr;
    // Crew skip the wait only when unfastening. Everybody else but the player keeps the random
    // delay and gets no audio source here.
    if (player || (!fastens_ && crew)) {
        movementDelay = 0.0f;
        myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    }
    if (engine::AudioSource* source = myAudioSource.get(); source && player) {
        source->SetClip(engine::AudioClip::Load("Sounds/Plane/SeatBeltsOpen"));
        source->SetLoop(false);
    }
    GestureBehavior::Start();
}

void FastenSeatBeltBehavior::Update() {
    engine::Animator* a = animator.get();
    Person* p = myCharacter.get();
    if (!a || !p) return;
    switch (PollAnimation(*a, animationName_, completeAfterMoving)) {
        case AnimationStep::Busy: return;
        case AnimationStep::Complete:
            if (!fastens_) p->hasSeatBeltFastened = false;
            Complete();
            return;
        case AnimationStep::Act: break;
    }
    timeSinceFree += engine::Time::deltaTime();
    // Only frames in which the animator is free count toward the delay, since the Busy case
    // returns before the clock moves.
    if (timeSinceFree < movementDelay) return;
    a->SetTrigger(animationName_);
    completeAfterMoving = true;
    if (fastens_) p->hasSeatBeltFastened = true;
    if (engine::AudioSource* source = myAudioSource.get();
        source && !playedOnce && dynamic_cast<UserPassenger*>(p) && source->clip()) {
        source->Play();
        playedOnce = true;
    }
}
