#pragma once
#include <span>

namespace engine {

class AudioSource;
class AudioSystem;

// Where the sources' sound goes. The sources hold what should play; a backend plays
// it, moves each voice's play position on and marks the voices that ran out. The
// headless backend only keeps count; a sound-device backend mixes the same voices.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // One frame of playback: deltaTime seconds of every unpaused voice of the
    // system's sources (nothing advances while the listener is paused).
    virtual void Render(AudioSystem& system, double deltaTime) = 0;
    // The latest samples of one channel of what a source puts out (oldest first).
    virtual void GetOutputData(const AudioSource& source, std::span<float> samples, int channel) const = 0;
};

}  // namespace engine
