/*
 * Varies an aircraft's sound source once at Start, using the source on the same object. The fly-by
 * component instead takes its source and clip from scene data, and stays silent if either is
 * missing.
 */
#include "game/effects/AircraftSoundEffects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "game/effects/EffectParts.h"

using engine::Random;

CABINDRILL_COMPONENT(AircraftSoundEffects);
CABINDRILL_COMPONENT(AircraftFlyingSoudEffect);

void AircraftSoundEffects::Start() {
    audio = EffectParts(gameObject(), "AircraftSoundEffects").Own<engine::AudioSource>("sound source");
    if (!audio) return;
    if (audio->clip()) audio->SetTime(Random::Range(0.0f, audio->clip()->length()));
    // Pitch varies by 15 percent either way, from 0.85 to 1.15.
    audio->SetPitch(1.0f + Random::Range(-0.15f, 0.15f));
    audio->SetVolume(volumeReducer);
}

void AircraftFlyingSoudEffect::PlayAudio() {
    if (audio && clip) audio->PlayOneShot(clip);
}
