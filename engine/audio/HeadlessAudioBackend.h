#pragma once
#include "engine/audio/AudioBackend.h"

namespace engine {

// No output: voices run through their clips in time with the frames (at the source's
// pitch), loop or end, and a source's output samples are read straight from its clips.
class HeadlessAudioBackend : public AudioBackend {
public:
    void Render(AudioSystem& system, double deltaTime) override;
    void GetOutputData(const AudioSource& source, std::span<float> samples, int channel) const override;
};

}  // namespace engine
