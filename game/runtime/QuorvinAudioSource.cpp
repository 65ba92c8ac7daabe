/*
 * Turns a raised newAudioEvent into one playback and one subtitle change at the next Update.
 */
#include "game/runtime/QuorvinAudioSource.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "game/interface/SubtitleManager.h"

CABINDRILL_COMPONENT(QuorvinAudioSource);

void QuorvinAudioSource::Start() {
    audioSource = gameObject().GetComponent<engine::AudioSource>();
    newAudioEvent = false;
}

void QuorvinAudioSource::Update() {
    if (!newAudioEvent) return;
    if (audioSource) audioSource->Play();
    if (auto line = SubtitleManager::subtitleManagerInstance; line && subtitle) line->StartNewSubtitle(*subtitle);
    // Lowered even when no audio source or subtitle manager was found, so an event is tried once.
    newAudioEvent = false;
}
