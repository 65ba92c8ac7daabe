/*
 * Tests the desktop AudioMixer by mixing short blocks from sources in a World and comparing the
 * samples with values worked out by hand. Source and Listener build the scene, and Mix returns the
 * next block as interleaved left and right samples. Playback goes on from one Mix to the next and
 * gain changes glide over a block, so the number and order of Mix calls are part of each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/desktop/AudioMixer.h"

namespace engine {
namespace {

constexpr int kRate = 48000;

// A mono clip of known samples at the output rate, so one clip frame is one output frame.
AudioClipRef Clip(std::vector<float> samples, int rate = kRate) {
    return std::make_shared<AudioClip>("Test/Known", std::move(samples), 1, rate);
}

// Climbs from -0.5 to 0.49 in steps of 0.01 and starts again every 100 samples. Neighbours differ,
// so a read that is off by one frame shows.
std::vector<float> Ramp(int n) {
    std::vector<float> s(std::size_t(n), 0.0f);
    for (int i = 0; i < n; ++i) s[std::size_t(i)] = float(i % 100) / 100.0f - 0.5f;
    return s;
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioSource& Source(AudioClipRef clip, Vector3 at = {}) {
        GameObject* go = world.CreateGameObject("Source");
        go->transform().SetPosition(at);
        auto* s = go->AddComponent<AudioSource>();
        // Off before the clip is set, so that sound starts only where a test calls Play.
        s->SetPlayOnAwake(false);
        s->SetClip(std::move(clip));
        return *s;
    }
    AudioListener& Listener() {
        GameObject* go = world.CreateGameObject("Ear");
        return *go->AddComponent<AudioListener>();
    }
    std::vector<float> Mix(int frames) {
        // Two floats a frame: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
        std::vector<float> out(std::size_t(frames) * 2);
        mixer.Mix(world.Service<AudioSystem>(), out);
        return out;
    }

    World world;
    AudioMixer mixer{kRate};
};

TEST_F(AudioMixerTest, VolumeScalesKnownSamplesOnBothChannels) {
    const std::vector<float> known = Ramp(400);
    for (float volume : {1.0f, 0.5f, 0.25f}) {
        AudioSource& s = Source(Clip(known));
        s.SetVolume(volume);
        s.Play();
        std::vector<float> out = Mix(300);
        for (int i = 0; i < 300; ++i) {
            ASSERT_NEAR(out[2 * std::size_t(i)], known[std::size_t(i)] * volume, 1e-6f) << "volume " << volume;
            ASSERT_NEAR(out[2 * std::size_t(i) + 1], known[std::size_t(i)] * volume, 1e-6f);
        }
        // The sources of earlier rounds stay in the world; one still playing would add to the next
        // mix.
        s.Stop();
    }
}

TEST_F(AudioMixerTest, ListenerVolumeAndPauseReachEverySource) {
    AudioSource& s = Source(Clip(std::vector<float>(1000, 0.8f)));
    s.SetLoop(true);
    s.Play();
    AudioListener::SetVolume(0.5f);
    // Index 4 is the left sample of frame 2: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(Mix(10)[4], 0.4f, 1e-6f);
    AudioListener::SetPause(true);
    for (float v : Mix(10)) ASSERT_EQ(v, 0.0f);
    AudioListener::SetPause(false);
    // The listener's pause is lifted first, so this silence comes from the source's own pause.
    s.Pause();
    for (float v : Mix(10)) ASSERT_EQ(v, 0.0f);
}

TEST_F(AudioMixerTest, PitchAndClipRateResample) {
    // A clip at half the output rate, or played at half pitch, advances half a frame per
    // output frame: the interpolated values lie between the known ones.
    struct Case {
        int clipRate;
        float pitch;
        double step;
    };
    // Steps are clip rate / output rate * pitch. At step 0.5 output frame 3 reads position 1.5,
    // halfway between -0.49 and -0.48, so -0.485 is expected.
    const std::vector<float> known = Ramp(400);
    for (Case c : {Case{kRate, 2.0f, 2.0}, Case{kRate / 2, 1.0f, 0.5}, Case{kRate, 0.5f, 0.5}}) {
        AudioSource& s = Source(Clip(known, c.clipRate));
        s.SetPitch(c.pitch);
        s.Play();
        std::vector<float> out = Mix(100);
        // At step 2 the last frame compared reads samples 178 and 179, well inside the 400 of the
        // clip.
        for (int i = 0; i < 90; ++i) {
            double pos = i * c.step;
            auto f = std::size_t(pos);
            float expected = known[f] + (known[f + 1] - known[f]) * float(pos - double(f));
            ASSERT_NEAR(out[2 * std::size_t(i)], expected, 1e-5f) << "rate " << c.clipRate << " pitch " << c.pitch;
        }
        s.Stop();
    }
}

TEST_F(AudioMixerTest, ClipEndsOrLoops) {
    AudioSource& once = Source(Clip(std::vector<float>(50, 1.0f)));
    once.Play();
    std::vector<float> out = Mix(100);
    // Frame 49 is the clip's last; from 50 on there must be silence, not a held or repeated
    // sample.
    EXPECT_EQ(out[2 * 49], 1.0f);
    EXPECT_EQ(out[2 * 50], 0.0f);
    EXPECT_EQ(out[2 * 99], 0.0f);
    once.Stop();

    AudioSource& looped = Source(Clip(std::vector<float>(50, 1.0f)));
    looped.SetLoop(true);
    looped.Play();
    out = Mix(120);
    // Frame 50 is the clip's first sample again, and 119 lies in the third pass, so more than one
    // wrap is covered.
    EXPECT_EQ(out[2 * 50], 1.0f);
    EXPECT_EQ(out[2 * 119], 1.0f);
}

TEST_F(AudioMixerTest, OneShotsAddAtTheirOwnScale) {
    AudioSource& s = Source(Clip(std::vector<float>(100, 0.5f)));
    s.SetVolume(0.8f);
    s.Play();
    s.PlayOneShot(Clip(std::vector<float>(100, 0.5f)), 0.5f);
    // The one-shot is scaled by the source's volume as well as its own: 0.4 + 0.2 = 0.6.
    EXPECT_NEAR(Mix(10)[0], 0.5f * 0.8f + 0.5f * 0.8f * 0.5f, 1e-6f);
}

TEST_F(AudioMixerTest, DistanceFallsOffToSilenceAtMaxDistance) {
    Listener();
    // At 4 m min/d is 2/4 = 0.5 and at max it is 2/20 = 0.1; rescaled so that max gives 0, that is
    // 0.4 / 0.9, about 0.444.
    struct Case {
        float distance;
        float expected;
    };
    // min 2, max 20: full inside min, min/d rescaled between, silent from max on.
    for (Case c : {Case{1, 1}, Case{2, 1}, Case{4, (0.5f - 0.1f) / 0.9f}, Case{20, 0}, Case{25, 0}, Case{500, 0}}) {
        // Placed straight ahead of the listener, so that both channels get the same share and only
        // distance counts.
        AudioSource& s = Source(Clip(std::vector<float>(100, 1.0f)), {0, 0, c.distance});
        s.SetSpatialBlend(1);
        s.SetMinDistance(2);
        s.SetMaxDistance(20);
        s.Play();
        std::vector<float> out = Mix(10);
        EXPECT_NEAR(out[0], c.expected, 1e-5f) << "at " << c.distance << " m";
        EXPECT_NEAR(out[1], c.expected, 1e-5f) << "at " << c.distance << " m";
        s.Stop();
    }
}

TEST_F(AudioMixerTest, FlatSourcesIgnoreDistanceAndBlendMixesBoth) {
    Listener();
    AudioSource& s = Source(Clip(std::vector<float>(100, 1.0f)), {0, 0, 100});
    s.SetMaxDistance(20);
    s.Play();
    // At 100 m, five times the maximum distance, a source with no spatial blend set is still at
    // full level.
    EXPECT_NEAR(Mix(10)[0], 1.0f, 1e-6f);
    s.SetSpatialBlend(0.25f);  // beyond max: only the flat three quarters remain
    // Thrown away: the gain glides from 1 to 0.75 during this block, and the next one is steady.
    Mix(10);
    EXPECT_NEAR(Mix(10)[0], 0.75f, 1e-6f);
}

TEST_F(AudioMixerTest, PanFollowsTheListenersOrientation) {
    AudioListener& ear = Listener();
    AudioSource& s = Source(Clip(std::vector<float>(1000, 1.0f)), {3, 0, 0});
    s.SetSpatialBlend(1);
    // The source is 3 m away, inside this distance, so falloff stays out and only the pan is
    // measured.
    s.SetMinDistance(5);
    s.SetLoop(true);
    s.Play();
    std::vector<float> out = Mix(10);
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);  // hard right
    EXPECT_NEAR(out[1], 1.0f, 1e-5f);

    ear.transform().SetRotation(Quaternion::Euler(0, 180, 0));  // turned round: now on the left
    std::vector<float> turning = Mix(200);
    // Frames 50 and 150 of the 200: the right channel must fall between them while the left one
    // rises.
    EXPECT_GT(turning[2 * 50 + 1], turning[2 * 150 + 1]) << "the change glides over the block";
    EXPECT_LT(turning[2 * 50], turning[2 * 150]);
    // The glide has ended with the block before, so the new pan holds from the first frame.
    out = Mix(10);
    EXPECT_NEAR(out[0], 1.0f, 1e-5f);
    EXPECT_NEAR(out[1], 0.0f, 1e-5f);
}

TEST_F(AudioMixerTest, LowPassMuffles) {
    // Alternating full-scale samples: all energy at the top of the band.
    std::vector<float> shrill(4800);
    // The even length ends on 1 and begins on -1, so the loop's seam keeps the alternation.
    for (std::size_t i = 0; i < shrill.size(); ++i) shrill[i] = i % 2 ? 1.0f : -1.0f;
    auto peak = [](const std::vector<float>& out) {
        float p = 0;
        // Looks at the second half only, so a filter has 500 frames to settle after a change.
        for (std::size_t i = out.size() / 2; i < out.size(); ++i) p = std::max(p, std::abs(out[i]));
        return p;
    };
    AudioSource& s = Source(Clip(shrill));
    s.SetLoop(true);
    s.Play();
    EXPECT_NEAR(peak(Mix(1000)), 1.0f, 1e-6f);

    auto* onSource = s.gameObject().AddComponent<AudioLowPassFilter>();
    onSource->SetCutoffFrequency(500);
    EXPECT_LT(peak(Mix(1000)), 0.01f);
    onSource->SetCutoffFrequency(22000);  // wide open
    EXPECT_NEAR(peak(Mix(1000)), 1.0f, 1e-6f);
    // Switched off, so that the listener's filter is measured alone from here on.
    onSource->SetEnabled(false);

    auto* onEar = Listener().gameObject().AddComponent<AudioLowPassFilter>();
    onEar->SetCutoffFrequency(500);
    EXPECT_LT(peak(Mix(1000)), 0.01f);
    onEar->SetEnabled(false);
    // A disabled filter must leave no trace: the full level returns.
    EXPECT_NEAR(peak(Mix(1000)), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace engine
