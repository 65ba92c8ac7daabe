#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

// An aircraft sound loop that starts at a random place and pitch, so that several
// aircraft do not sound alike.
class AircraftSoundEffects : public engine::Component {
public:
    engine::Handle<engine::AudioSource> audio;
    float volumeReducer = 0.8f;

    template <class F>
    static void Reflect(F& f) {
        f("volumeReducer", &AircraftSoundEffects::volumeReducer);
    }

protected:
    void Start() override;
};

// A one-shot fly-by sound that scene events play.
class AircraftFlyingSoudEffect : public engine::Component {
public:
    void PlayAudio();

    engine::Handle<engine::AudioSource> audio;
    engine::AudioClipRef clip;

    template <class F>
    static void Reflect(F& f) {
        f("audio", &AircraftFlyingSoudEffect::audio)("clip", &AircraftFlyingSoudEffect::clip);
    }
};
