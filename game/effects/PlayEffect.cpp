/*
 * Plays one-shot sounds through the object's own audio source, looked up once in Awake; without a
 * source the play calls do nothing.
 */
#include "game/effects/PlayEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/effects/EffectParts.h"

CABINDRILL_COMPONENT(PlayEffect);

void PlayEffect::Awake() { audioSource = EffectParts(gameObject(), "PlayEffect").Own<engine::AudioSource>("sound source"); }

void PlayEffect::Play() {
    if (audioSource) audioSource->PlayOneShot(audioSource->clip());
}

void PlayEffect::PlayVectorClips(int i) {
    if (audioSource && i >= 0 && i < int(audioClips.size())) audioSource->PlayOneShot(audioClips[std::size_t(i)]);
}

void PlayEffect::PlayDelayed(float seconds) { StartCoroutine(PlayAfter(seconds)); }

engine::Routine PlayEffect::PlayAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Source and clip are read when the wait ends, so a clip changed meanwhile is the one heard.
    Play();
}
