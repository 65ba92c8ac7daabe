/*
 * Feeds an SDL audio device by queueing rather than by callback. Open starts SDL's audio and
 * builds the mixer at the rate the device really got. Each Render first corrects the queue's
 * length, then mixes the sound owed for the frame and queues it, and last moves the voices on
 * through the headless clock, which also answers GetOutputData.
 */
#include "engine/desktop/SdlAudioBackend.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kChannels = 2;
constexpr double kLeadSeconds = 0.05;  // queued ahead of the device
constexpr double kMaxQueuedSeconds = 0.25;

// The sound libraries below SDL print their own complaints when no device exists; the
// one line of the debug log says it better.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    // Standard error is redirected for the whole process until this goes out of scope, so it
    // covers both SDL calls below on every return path.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;
    // Only the rate may differ from what was asked, so the mixer takes have.freq; SDL converts
    // from stereo floats itself if the device wants something else.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        error = SDL_GetError();
        // Balances the SDL_InitSubSystem above, as the destructor does for a device that opened.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(device, have.freq));
}

SdlAudioBackend::~SdlAudioBackend() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Render(AudioSystem& system, double deltaTime) {
    const int rate = mixer_.outputRate();
    const std::size_t frameBytes = sizeof(float) * kChannels;
    double queued = double(SDL_GetQueuedAudioSize(device_)) / double(frameBytes) / rate;
    if (queued > kMaxQueuedSeconds) {
        // The device fell behind the game's clock: drop the backlog rather than lag.
        SDL_ClearQueuedAudio(device_);
        queued = 0;
    }
    // With an empty queue at 48000 Hz this adds 0.05 * 48000 = 2400 frames, or 4800 floats. From
    // half the lead upwards nothing is added.
    if (queued < kLeadSeconds * 0.5) {
        // Starved (the first frame, or a long one): put the lead back as silence.
        std::vector<float> silence(std::size_t((kLeadSeconds - queued) * rate) * kChannels, 0.0f);
        SDL_QueueAudio(device_, silence.data(), Uint32(silence.size() * sizeof(float)));
    }

    // Only whole frames can be mixed, so the fraction carries over and sound keeps pace with the
    // game: 0.0167 s at 48000 Hz is 801.6 frames, of which 801 are mixed now and 0.6 waits. A
    // negative deltaTime adds nothing.
    owed_ += std::max(deltaTime, 0.0) * rate;
    auto frames = std::size_t(std::floor(owed_));
    owed_ -= double(frames);
    if (frames > 0) {
        block_.resize(frames * kChannels);
        mixer_.Mix(system, block_);
        SDL_QueueAudio(device_, block_.data(), Uint32(block_.size() * sizeof(float)));
    }
    // Runs even when no whole frame was due, so the voices follow deltaTime and not the number of
    // samples mixed.
    clock_.Render(system, deltaTime);
}

void SdlAudioBackend::GetOutputData(const AudioSource& source, std::span<float> samples, int channel) const {
    clock_.GetOutputData(source, samples, channel);
}

bool InstallDesktopAudio(AudioSystem& audio) {
    std::string error;
    auto backend = SdlAudioBackend::Open(error);
    if (!backend) {
        Debug::Log("no sound device (" + error + "): sound stays silent");
        return false;
    }
    audio.SetBackend(std::move(backend));
    return true;
}

}  // namespace engine
