/*
 * Checks how sound files turn into samples, and what a clip becomes when its file is missing or
 * cannot be decoded. Most inputs are built in memory by WavBytes and written through TempAssets
 * before AudioClip::Load is asked for the path without its extension. Failed loads still give a
 * clip object, with zero samples, so the tests tell failure from success by the sample count and
 * the captured log lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "support/TempAssets.h"
#include "tests/engine/audio/WavBytes.h"

using namespace engine;

namespace {

TEST(AudioClipTest, WavEncodingsDecodeToTheSameSamples) {
    // Interleaved left and right, so six values make three frames: frame 1 is -0.5 and 0.25.
    const std::vector<float> stereo = {0.0f, 0.5f, -0.5f, 0.25f, 0.75f, -1.0f};
    struct Case {
        // Each integer tolerance is a little over one quantization step: 8 bits step by 1/127,
        // inside 1/100, and 16 bits by 1/32767, inside 1/30000. Floats are stored as they are, so
        // they must match exactly.
        const char* name;
        int bits, format;
        float tolerance;
    } cases[] = {
        {"Pcm8", 8, 1, 1.0f / 100},
        {"Pcm16", 16, 1, 1.0f / 30000},
        {"Pcm24", 24, 1, 1e-6f},
        {"Pcm32", 32, 1, 1e-6f},
        {"Float32", 32, 3, 0.0f},
    };
    TempAssets assets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assets.Write(std::string("Sounds/") + c.name + ".wav", WavBytes(stereo, 2, 8000, c.bits, c.format));
        AudioClipRef clip = AudioClip::Load(std::string("Sounds/") + c.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 8000);
        EXPECT_EQ(clip->samples(), 3);
        EXPECT_FLOAT_EQ(clip->length(), 3.0f / 8000);
        EXPECT_EQ(clip->name(), c.name);
        for (int f = 0; f < 3; ++f)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR(clip->Sample(f, ch), stereo[std::size_t(f * 2 + ch)], c.tolerance) << f << "/" << ch;
        EXPECT_EQ(clip->Sample(3, 0), 0.0f);  // past the end
    }
}

TEST(AudioClipTest, OggVorbisDecodesWithItsRateAndLength) {
    AudioClipRef clip = AudioClip::Load("Sounds/Test/Tone");  // 0.5 s, 440 Hz at half scale
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    float peak = 0;
    // Frames 2000 to 3999 at 22050 Hz span about 40 periods of the tone, well inside its half
    // second, so the crest is certain to be sampled.
    for (int i = 2000; i < 4000; ++i) peak = std::max(peak, std::fabs(clip->Sample(i, 0)));
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}

TEST(AudioClipTest, MissingClipIsSilentWithOneDebugLine) {
    TempAssets assets;
    LogCapture log;
    AudioClipRef clip = AudioClip::Load("Sounds/Plane/Nowhere");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->length(), 0.0f);
    EXPECT_EQ(clip->samples(), 0);
    EXPECT_EQ(AudioClip::Load("Sounds/Plane/Nowhere"), clip);  // remembered, not looked up again
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("Sounds/Plane/Nowhere"));
}

TEST(AudioClipTest, DamagedFilesAreSilentAndNamedInTheError) {
    std::string adpcm = WavBytes({0.1f, 0.2f}, 1, 8000);
    // RIFF, its size, "WAVEfmt " and the chunk size fill bytes 0 to 19, so this is the low byte of
    // the little-endian tag.
    adpcm[20] = 2;  // format tag: ADPCM
    // The header up to the end of the format fields is 20 + 16 = 36 bytes, which cuts the file
    // right before its data chunk.
    std::string noData = WavBytes({0.1f}, 1, 8000).substr(0, 36);
    struct Case {
        const char* file;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"Text.wav", "hello, not a sound", "neither a WAV nor an Ogg"},
        {"NoData.wav", noData, "no data chunk"},
        {"Adpcm.wav", adpcm, "unsupported WAV encoding"},
        {"Cut.ogg", "OggS" + std::string(60, '\0'), "Ogg Vorbis"},
    };
    TempAssets assets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        assets.Write(std::string("Sounds/") + c.file, c.bytes);
        // A fresh capture for each case, so that the count of one line belongs to this file alone.
        LogCapture log;
        std::string path = std::string("Sounds/") + c.file;
        AudioClipRef clip = AudioClip::Load(path.substr(0, path.size() - 4));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples(), 0);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(c.file)) << log.Lines()[0];
        EXPECT_TRUE(log.Contains(c.reason)) << log.Lines()[0];
    }
}

}  // namespace
