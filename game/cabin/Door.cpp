/*
 * Runs a door's opening, closing and forced opening as coroutines that switch the animator on, set
 * its "Opened" flag, wait a fixed time and switch it off again. Start has to run first, because it
 * finds the animator and audio source they use; a sequence skips whichever is absent but still
 * keeps its timing and flags. Contact with the water trigger is handled apart from them.
 */
#include "game/cabin/Door.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/cabin/DoorWaterEffect.h"

CABINDRILL_COMPONENT(Door);

void Door::Start() {
    openable = opening = open = false;
    free = true;
    if (doorModel) doorAnimator = doorModel->GetComponent<engine::Animator>();
    // The animator rests between sequences; each one switches it on for its own run.
    SetAnimatorOn(false);
    doorAudioSource = gameObject().GetComponent<engine::AudioSource>();
    // Decoded now, into the clip cache: as the door first opens it would stall that frame.
    if (isFloorLevel && doorAudioSource) engine::AudioClip::Load(kOpeningSound);
    if (isFloorLevel)
        if (engine::Transform* jets = transform().FindDirectChild("FloorLevelExitWaterEffects"))
            myWaterEffectManager = jets->gameObject().GetComponent<DoorWaterEffect>();
    isUnderWater = isNearFire = isNearDebris = false;
}

void Door::SetAnimatorOn(bool on) {
    if (doorAnimator) doorAnimator->SetEnabled(on);
}

void Door::StartOpeningFloorLevel() { StartCoroutine(Opening()); }
void Door::StartClosingFloorLevel() { StartCoroutine(Closing()); }
void Door::StartForcingOpenFloorLevel() { StartCoroutine(ForcedOpening()); }

engine::Routine Door::Opening() {
    SetAnimatorOn(true);
    if (doorAnimator) doorAnimator->SetBool("Opened", true);
    opening = true;
    if (doorAudioSource) {
        doorAudioSource->SetLoop(false);
        doorAudioSource->SetClip(engine::AudioClip::Load(kOpeningSound));
        doorAudioSource->Play();
    }
    co_await engine::WaitForSeconds(kOpeningSeconds);
    SetAnimatorOn(false);
    opening = false;
    open = true;
}

engine::Routine Door::Closing() {
    SetAnimatorOn(true);
    if (doorAnimator) doorAnimator->SetBool("Opened", false);
    // Cleared before the wait, whereas Opening sets it after its own, so a door still moving under
    // either sequence does not count as open.
    open = false;
    co_await engine::WaitForSeconds(kOpeningSeconds);
    SetAnimatorOn(false);
}

engine::Routine Door::ForcedOpening() {
    SetAnimatorOn(true);
    if (doorAnimator) {
        doorAnimator->SetBool("Opened", true);
        // The zero-length fade skips the opening movement, while the flag set above keeps the
        // parameter in step with the pose.
        doorAnimator->CrossFade("Opened", 0.0f);
    }
    opening = true;
    co_await engine::WaitForSeconds(kForcedOpeningSeconds);
    SetAnimatorOn(false);
    opening = false;
    open = true;
}

void Door::OnTriggerEnter(engine::Collider& other) {
    // Water is recognised by the exact name of the entering object.
    if (other.gameObject().name() != "WaterActivator") return;
    openable = false;
    isUnderWater = true;
    if (myWaterEffectManager) myWaterEffectManager->Play();
}
