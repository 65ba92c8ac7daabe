/*
 * Checks what InstallDesktopAudio leaves in the audio system with and without a sound device, and
 * that playback on a device keeps to the world's steps. The driver must be chosen before the
 * install call, so an AudioDriver opens each test; declared ahead of the World, it also outlives
 * it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/desktop/SdlAudioBackend.h"

namespace engine {
namespace {

// SDL's driver chosen through its environment variable: "dummy" is a device that plays
// into nothing in real time, a made-up name is no device at all.
class AudioDriver {
public:
    // The old value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (saved_.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

// The clip is one second long, 48000 mono samples at 48000 Hz, and holds 0.5 throughout, so a
// reading at any point in it has one right answer.
AudioSource& PlayingSource(World& world) {
    auto* s = world.CreateGameObject("Engine")->AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetClip(std::make_shared<AudioClip>("Test/Hum", std::vector<float>(48000, 0.5f), 1, 48000));
    s->Play();
    return *s;
}

TEST(SdlAudioBackendTest, WithoutADeviceTheSoundStaysHeadlessAndSaysSoOnce) {
    AudioDriver none("no-such-driver");
    World world;
    LogCapture log;
    AudioSystem& audio = world.Service<AudioSystem>();
    EXPECT_FALSE(InstallDesktopAudio(audio));
    EXPECT_NE(dynamic_cast<HeadlessAudioBackend*>(&audio.backend()), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("no sound device"));
}

TEST(SdlAudioBackendTest, OnADeviceVoicesMoveOnAsWithoutOne) {
    AudioDriver dummy("dummy");
    World world;
    AudioSystem& audio = world.Service<AudioSystem>();
    ASSERT_TRUE(InstallDesktopAudio(audio));
    ASSERT_NE(dynamic_cast<SdlAudioBackend*>(&audio.backend()), nullptr);
    AudioSource& s = PlayingSource(world);
    for (int i = 0; i < 25; ++i) world.Step(0.02);
    EXPECT_NEAR(s.time(), 0.5f, 1e-3f);
    // 25 steps of 0.02 made 0.5 s; 30 more make 1.1 s, past the clip's end.
    for (int i = 0; i < 30; ++i) world.Step(0.02);
    EXPECT_FALSE(s.isPlaying()) << "a one-second clip ends after a second";

    // Starts as zeros, so 0.5 in the last place shows that the buffer was filled to its end.
    std::vector<float> out(64);
    s.Play();
    world.Step(0.02);
    s.GetOutputData(out, 0);
    EXPECT_NEAR(out.back(), 0.5f, 1e-6f) << "the output samples read as without a device";
}

}  // namespace
}  // namespace engine
