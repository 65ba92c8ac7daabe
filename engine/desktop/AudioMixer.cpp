/*
 * Builds each output block by adding up the playing sources. Mix asks Place for a source's left
 * and right gains, has MixVoice add its voices to a scratch buffer, filters that buffer and adds
 * it to the output; the listener's filter and a clamp come last. Gains and filter memory are kept
 * per source between blocks, so blocks must be mixed in playing order with the same mixer. A
 * source left out of an unpaused mix loses that memory.
 */
#include "engine/desktop/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Cut-offs this close to the output's upper limit change nothing audible.
bool Bypassed(float cutoff, int rate) { return cutoff >= 0.45f * float(rate); }

const AudioLowPassFilter* EnabledFilter(const Component& on) {
    const AudioLowPassFilter* f = on.gameObject().GetComponent<AudioLowPassFilter>();
    return f && f->enabled() ? f : nullptr;
}
}  // namespace

// With min 1 and max 5, a distance of 2 gives (0.5 - 0.2) / 0.8 = 0.375. When max is not above
// min, the early returns answer first, so the division by 1 - floor never meets zero.
float AudioMixer::DistanceAttenuation(float d, float minD, float maxD) {
    minD = std::max(minD, 1e-3f);
    if (d <= minD) return 1.0f;
    if (d >= maxD) return 0.0f;
    // min/d shifted and stretched so that it meets 0 at the max distance.
    float floor = minD / maxD;
    return (minD / d - floor) / (1.0f - floor);
}

AudioMixer::Gains AudioMixer::Place(const AudioSystem& system, const AudioSource& source) {
    float gain = source.volume() * system.listenerVolume();
    float blend = source.spatialBlend();
    float pan = 0;
    if (const AudioListener* listener = blend > 0 ? system.ActiveListener() : nullptr) {
        Vector3 toSource = source.transform().position() - listener->transform().position();
        float d = toSource.magnitude();
        // Blend moves the gain from flat to fully attenuated: attenuation 0.4 at blend 0.5 gives
        // 0.7.
        gain *= 1.0f + (DistanceAttenuation(d, source.minDistance(), source.maxDistance()) - 1.0f) * blend;
        // A source on top of the listener has no direction and stays centred; the check also
        // avoids dividing by zero.
        if (d > 1e-4f) pan = Vector3::Dot(toSource / d, listener->transform().right()) * blend;
    }
    // Equal power, lifted so that the centre keeps full gain on both sides.
    float angle = (Mathf::Clamp(pan, -1.0f, 1.0f) + 1.0f) * Mathf::PI * 0.25f;
    // Only the far side is turned down, since the lifted curve would take the near side up to 1.41
    // times its gain. Pan 1 gives left 0 and right the full gain.
    return {pan <= 0 ? gain : gain * std::sqrt(2.0f) * std::cos(angle),
            pan >= 0 ? gain : gain * std::sqrt(2.0f) * std::sin(angle)};
}

void AudioMixer::LowPass::Run(std::span<float> stereo, float cutoff, int rate) {
    // The share of the way each sample moves towards its input: 1000 Hz at a rate of 48000 gives
    // about 0.12.
    float a = 1.0f - std::exp(-2.0f * Mathf::PI * cutoff / float(rate));
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        for (int c = 0; c < 2; ++c) {
            float& x = stereo[i + std::size_t(c)];
            z[c][0] += a * (x - z[c][0]);
            // The second stage smooths the first one's output. Both carry over to the next block,
            // so the sound has no jump at the seam.
            z[c][1] += a * (z[c][0] - z[c][1]);
            x = z[c][1];
        }
}

void AudioMixer::MixVoice(const AudioVoice& voice, bool loop, float pitch, Gains from, Gains to,
                          std::span<float> out) const {
    if (!voice.clip || voice.finished) return;
    const AudioClip& clip = *voice.clip;
    const int frames = clip.samples();
    const int channels = clip.channels();
    if (frames <= 0 || channels <= 0) return;
    const float* data = clip.data().data();
    const int right = channels > 1 ? 1 : 0;
    auto at = [&](long frame, int c) {
        // C++ keeps the sign in %, hence the second wrap: in a clip of 100 frames, -1 becomes 99
        // and 100 becomes 0.
        if (loop) frame = ((frame % frames) + frames) % frames;
        else if (frame < 0 || frame >= frames) return 0.0f;
        return data[std::size_t(frame) * std::size_t(channels) + std::size_t(c)];
    };

    const std::size_t n = out.size() / 2;
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output advances by
    // 0.5.
    const double step = double(pitch) * clip.frequency() / rate_;
    double pos = voice.position * clip.frequency();
    for (std::size_t i = 0; i < n; ++i, pos += step) {
        if (!loop && (pos < 0 || pos >= frames)) break;
        double base = std::floor(pos);
        float t = float(pos - base);
        long f0 = long(base);
        float l = at(f0, 0) + (at(f0 + 1, 0) - at(f0, 0)) * t;
        float r = right ? at(f0, right) + (at(f0 + 1, right) - at(f0, right)) * t : l;
        // Stops one step short of 1, because the next block starts exactly at this block's target
        // gains.
        float k = n > 1 ? float(i) / float(n) : 1.0f;
        out[2 * i] += l * (from.left + (to.left - from.left) * k);
        out[2 * i + 1] += r * (from.right + (to.right - from.right) * k);
    }
}

void AudioMixer::Mix(const AudioSystem& system, std::span<float> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    ++mixes_;
    // Returns before the clean-up below, so gains and filters outlast a pause of the listener.
    if (system.listenerPaused()) return;
    scratch_.resize(stereo.size());

    for (AudioSource* source : system.Sources()) {
        if (source->isPaused() || !source->isPlaying()) continue;
        auto [it, fresh] = sources_.try_emplace(source->lifetime().get());
        SourceState& state = it->second;
        Gains to = Place(system, *source);
        // A source heard for the first time (or again) starts at its gain; afterwards
        // gains glide over the block so that per-frame fades do not click.
        Gains from = fresh ? to : state.gains;
        state.gains = to;
        state.seen = mixes_;

        // Cleared for each source, so that its filter touches its own voices only.
        std::fill(scratch_.begin(), scratch_.end(), 0.0f);
        auto scaled = [](Gains g, float s) { return Gains{g.left * s, g.right * s}; };
        if (source->mainPlaying()) MixVoice(source->mainVoice(), source->loop(), source->pitch(), from, to, scratch_);
        for (const AudioVoice& shot : source->oneShots())
            MixVoice(shot, false, source->pitch(), scaled(from, shot.volumeScale), scaled(to, shot.volumeScale), scratch_);

        if (const AudioLowPassFilter* f = EnabledFilter(*source); f && !Bypassed(f->cutoffFrequency(), rate_))
            state.filter.Run(scratch_, f->cutoffFrequency(), rate_);
        for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] += scratch_[i];
    }
    // Drops sources not heard in this mix; one that returns starts afresh, at its current gain
    // with an empty filter.
    std::erase_if(sources_, [&](const auto& entry) { return entry.second.seen != mixes_; });

    const AudioListener* listener = system.ActiveListener();
    const AudioLowPassFilter* f = listener ? EnabledFilter(*listener) : nullptr;
    // Without an active filter the memory is reset, so one switched on later does not begin with
    // old sound.
    if (f && !Bypassed(f->cutoffFrequency(), rate_))
        master_.Run(stereo, f->cutoffFrequency(), rate_);
    else
        master_ = {};
    // Sources add up without limit, so the sum is cut to the output range last.
    for (float& s : stereo) s = std::clamp(s, -1.0f, 1.0f);
}

}  // namespace engine
