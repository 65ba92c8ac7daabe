#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/desktop/AudioMixer.h"

namespace engine {

// Plays the world's sources on the sound device: each frame mixes that frame's length
// of sound and queues it, keeping a short lead so that a slow frame does not starve the
// device. Voices move on exactly as without a device, so the game hears the same.
class SdlAudioBackend : public AudioBackend {
public:
    // Null with the reason in `error` when there is no sound device.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    ~SdlAudioBackend() override;

    void Render(AudioSystem& system, double deltaTime) override;
    void GetOutputData(const AudioSource& source, std::span<float> samples, int channel) const override;

    int outputRate() const { return mixer_.outputRate(); }

private:
    SdlAudioBackend(std::uint32_t device, int rate) : device_(device), mixer_(rate) {}

    std::uint32_t device_;
    AudioMixer mixer_;
    HeadlessAudioBackend clock_;  // moves the voices on
    double owed_ = 0;             // fraction of a frame not yet mixed
    std::vector<float> block_;
};

// Gives the world's audio the sound device, or leaves it on the headless backend with
// one line on the debug log when there is none.
bool InstallDesktopAudio(AudioSystem& audio);

}  // namespace engine
