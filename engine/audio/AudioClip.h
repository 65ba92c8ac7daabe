#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Registry.h"

namespace engine {

class AudioClip;
// Clips are shared, immutable assets; null means "no clip".
using AudioClipRef = std::shared_ptr<const AudioClip>;

// Decoded sound: interleaved float samples in -1..1 with their rate and channel count.
class AudioClip {
public:
    AudioClip(std::string path, std::vector<float> interleaved, int channels, int frequency);

    // A clip by resource path without extension ("Sounds/Water/UnderWater"), from a
    // .wav or .ogg file; loaded once and shared. A missing file gives a silent clip of
    // length 0 and one debug line; an unreadable one the same with an error naming it.
    static AudioClipRef Load(std::string_view resourcePath);
    // Decodes the bytes of a WAV or OGG file (told apart by their header); null with
    // a reason in `error` when they are neither or are damaged.
    static AudioClipRef Decode(std::string path, std::span<const std::byte> bytes, std::string& error);
    // Forgets every loaded clip (tests that swap the resource root).
    static void ClearCache();

    const std::string& path() const { return path_; }  // resource path, or a made-up name
    std::string name() const;                         // the last segment of the path
    float length() const;                             // seconds
    int samples() const { return frames_; }           // sample frames per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }      // sample frames per second
    // Sample of one channel at a frame; 0 outside the clip.
    float Sample(int frame, int channel) const;
    const std::vector<float>& data() const { return data_; }

private:
    std::string path_;
    std::vector<float> data_;
    int channels_ = 1;
    int frequency_ = 44100;
    int frames_ = 0;
};

// In scene files a clip is its resource path; null for none.
template <>
struct FieldCodec<AudioClipRef> {
    static void Read(const Json& j, AudioClipRef& out, LoadContext& ctx);
    static Json Write(const AudioClipRef& clip);
    static void Copy(const AudioClipRef& src, AudioClipRef& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
