#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
}

// One-shot sounds of a scene object (the menu's button sound): the clip of its own
// sound source, or one of a list of clips.
class PlayEffect : public engine::Component {
public:
    // The source's own clip once, over whatever already plays on it.
    void Play();
    // Clip i of audioClips once; nothing for an index outside the list.
    void PlayVectorClips(int i);
    void PlayDelayed(float seconds);

    engine::Handle<engine::AudioSource> audioSource;
    std::vector<engine::AudioClipRef> audioClips;

    template <class F>
    static void Reflect(F& f) {
        f("audioClips", &PlayEffect::audioClips);
    }

protected:
    void Awake() override;

private:
    engine::Routine PlayAfter(float seconds);
};
