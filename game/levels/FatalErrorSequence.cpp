/*
 * Prepares what a death sequence plays and moves: one audio source with its clips, and handles to
 * the player's object, animator and controls.
 */
#include "game/levels/FatalErrorSequence.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

// Each call adds another AudioSource to the object, so call it once; audioSource keeps the newest.
engine::AudioSource& FatalErrorSequence::LoadSounds() {
    auto* source = gameObject().AddComponent<engine::AudioSource>();
    source->SetSpatialBlend(0.0f);
    audioSource = source;
    auto clip = [](const char* path) { return engine::AudioClip::Load(path); };
    turbulence = clip("Sounds/DunmereSounds/Shared/Turbulence");
    bodyHit = clip("Sounds/DunmereSounds/Shared/BodyHit");
    bump = clip("Sounds/DunmereSounds/Shared/Bump");
    splash = clip("Sounds/DunmereSounds/Shared/WaterSplash");
    heartBeats = clip("Sounds/DunmereSounds/Shared/HeartBeats");
    drown = clip("Sounds/DunmereSounds/Shared/Drown");
    explosion = clip("Sounds/FireExplosion");
    suffocation = clip("Sounds/DunmereSounds/Shared/Suffocation");
    painScream = clip("Sounds/DunmereSounds/Shared/PainScream");
    return *source;
}

// Leaves userPassenger unset, so a user of that handle has to fill it. Without a "MaleUser" the
// animator and controls keep their previous values.
void FatalErrorSequence::FindUser() {
    userGO = world().Find("MaleUser");
    if (engine::GameObject* user = userGO.get()) {
        userAnimator = user->GetComponent<engine::Animator>();
        userControls = user->GetComponent<UserControls>();
    }
}
