/*
 * Gives scripts a global handle on the audio of the current world and enters each enabled listener
 * in its own world's audio system. The statics hold no state: each call looks up the current world
 * anew, so the values follow a change of world.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

CABINDRILL_COMPONENT(AudioListener);

namespace {
AudioSystem& Audio() { return World::Current().Service<AudioSystem>(); }
}  // namespace

float AudioListener::volume() { return Audio().listenerVolume(); }
void AudioListener::SetVolume(float v) { Audio().SetListenerVolume(v); }
bool AudioListener::pause() { return Audio().listenerPaused(); }
void AudioListener::SetPause(bool paused) { Audio().SetListenerPaused(paused); }
std::vector<AudioSource*> AudioListener::AllSources() { return Audio().Sources(); }

void AudioListener::OnEnable() { world().Service<AudioSystem>().Register(*this); }
void AudioListener::OnDisable() {
    // The lookup may find no audio system, and then there is no list to leave.
    if (auto* audio = world().FindService<AudioSystem>()) audio->Unregister(*this);
}

}  // namespace engine
