#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class SkinnedMeshRenderer;
}  // namespace engine

// Moves a speaking person's lips: a mouth blend shape follows the output level of the
// person's own sound source, and snaps shut when the sound stops.
class TalkingHuman : public engine::Component {
public:
    engine::Handle<engine::AudioSource> talkingAudio;
    engine::Handle<engine::SkinnedMeshRenderer> head;
    float maxValue = 100.0f;
    float level = 0.0f;

    // Samples read each frame for a clip of that rate: 2^round(log2(rate / 10)), halves to even.
    static int WindowFor(int sampleRate);

    template <class F>
    static void Reflect(F& f) {
        f("maxValue", &TalkingHuman::maxValue);
    }

protected:
    TalkingHuman(const char* faceName, int mouthShape) : faceName_(faceName), mouthShape_(mouthShape) {}
    void Start() override;
    void Update() override;

private:
    const char* faceName_;
    int mouthShape_;
    std::vector<float> window_;
};

// On crew models in the scene: blend shape 0 of the descendant "Body".
class TalkingHumanCrew : public TalkingHuman {
public:
    TalkingHumanCrew() : TalkingHuman("Body", 0) {}
};

// Added at run time to speaking passengers: blend shape 1 of the descendant "HEAD_01".
class TalkingHumanPassenger : public TalkingHuman {
public:
    TalkingHumanPassenger() : TalkingHuman("HEAD_01", 1) {}
};
