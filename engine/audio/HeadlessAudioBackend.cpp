#include "engine/audio/HeadlessAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

namespace {
// Positions add up frame times; the slack lets a 1 s clip end on exactly its 50th 20 ms frame.
constexpr double kSlack = 1e-9;

// Moves a voice on; true when it ran out (a looping voice wraps instead).
bool Advance(AudioVoice& voice, double seconds, bool loop) {
    double length = voice.clip ? double(voice.clip->samples()) / voice.clip->frequency() : 0.0;
    if (length <= 0) return true;
    voice.position += seconds;
    if (voice.position >= 0 && voice.position < length - kSlack) return false;
    if (!loop) {
        voice.position = std::clamp(voice.position, 0.0, length);
        return true;
    }
    if (voice.position >= length - kSlack && voice.position < length) voice.position = length;
    voice.position -= std::floor(voice.position / length) * length;  // also wraps backwards (negative pitch)
    return false;
}

}  // namespace

void HeadlessAudioBackend::Render(AudioSystem& system, double deltaTime) {
    if (system.listenerPaused()) return;
    for (AudioSource* source : system.Voiced()) {
        if (source->isPaused()) continue;
        double step = deltaTime * source->pitch();
        if (source->mainPlaying()) source->mainVoice().finished = Advance(source->mainVoice(), step, source->loop());
        for (AudioVoice& shot : source->oneShots()) shot.finished = Advance(shot, step, false);
    }
}

void HeadlessAudioBackend::GetOutputData(const AudioSource& source, std::span<float> samples, int channel) const {
    std::fill(samples.begin(), samples.end(), 0.0f);
    if (!source.isPlaying()) return;
    const int n = int(samples.size());
    auto mix = [&](const AudioVoice& voice, float gain, bool loop) {
        const AudioClip& clip = *voice.clip;
        const int frames = clip.samples();
        const int end = int(std::floor(voice.position * clip.frequency() + 1e-6));  // the window ends just before the play position
        for (int i = 0; i < n; ++i) {
            int frame = end - n + i;
            if (loop && frames > 0) frame = ((frame % frames) + frames) % frames;
            samples[std::size_t(i)] += clip.Sample(frame, channel) * gain;
        }
    };
    if (source.mainPlaying()) mix(source.mainVoice(), source.volume(), source.loop());
    for (const AudioVoice& shot : source.oneShots()) mix(shot, source.volume() * shot.volumeScale, false);
}

}  // namespace engine
