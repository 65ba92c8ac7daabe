#pragma once
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class AudioSource;
class AudioSystem;
struct AudioVoice;
struct Lifetime;

// Mixes what a world's sources play into interleaved stereo at the output rate. Each
// voice is read from its play position on, resampled by clip rate and pitch (linear
// interpolation), scaled by volume, one-shot scale and listener volume, attenuated by
// distance and panned by the listener's orientation as far as its spatial blend asks,
// and muffled by an enabled low-pass filter on its own object; a filter on the
// listener's object muffles the whole mix. The voices are read, never moved: the
// backend moves them on after mixing.
class AudioMixer {
public:
    explicit AudioMixer(int outputRate) : rate_(outputRate) {}

    int outputRate() const { return rate_; }

    // Fills `stereo` (left, right, left, ...) with the next stereo.size() / 2 frames.
    void Mix(const AudioSystem& system, std::span<float> stereo);

    // Gain of a positional source at a distance: 1 up to the min distance, falling off
    // as min/distance beyond it and reaching silence at the max distance.
    static float DistanceAttenuation(float distance, float minDistance, float maxDistance);

    struct Gains {
        float left = 0, right = 0;
    };
    // Per-channel gain of a source's voices before their one-shot scale: centred flat
    // sources get full gain on both channels.
    static Gains Place(const AudioSystem& system, const AudioSource& source);

private:
    // Two one-pole stages per channel: a gentle 12 dB per octave slope.
    struct LowPass {
        float z[2][2] = {{0, 0}, {0, 0}};
        void Run(std::span<float> stereo, float cutoff, int rate);
    };
    struct SourceState {
        Gains gains;
        LowPass filter;
        std::uint64_t seen = 0;
    };

    void MixVoice(const AudioVoice& voice, bool loop, float pitch, Gains from, Gains to, std::span<float> out) const;

    int rate_;
    std::uint64_t mixes_ = 0;
    std::unordered_map<const Lifetime*, SourceState> sources_;
    LowPass master_;
    std::vector<float> scratch_;
};

}  // namespace engine
