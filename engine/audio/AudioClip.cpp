/*
 * Turns resource paths into shared clips and keeps one process-wide table of them. Load looks in
 * the table first; on a miss it finds the file, reads it whole and hands the bytes to Decode,
 * which picks a decoder by the first four bytes. A failure along the way ends in a silent clip
 * that is stored like a good one, so a bad path costs one attempt until the table is cleared.
 * Scene files store only the path and come back through the same Load.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "engine/audio/AudioDecoders.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

struct ClipCache {
    std::mutex mutex;
    std::map<std::string, AudioClipRef, std::less<>> clips;  // by resource root + path
};
ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

// One channel at 44100 with no samples: length() still divides by a real rate and gives 0, and
// AudioSource refuses to play the clip.
AudioClipRef SilentClip(std::string path) { return std::make_shared<AudioClip>(std::move(path), std::vector<float>{}, 1, 44100); }

bool StartsWith(std::span<const std::byte> bytes, const char* tag) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), tag, 4) == 0;
}

AudioClipRef LoadUncached(std::string_view resourcePath) {
    std::string path(resourcePath);
    auto file = Resources::Locate(resourcePath, {".wav", ".ogg"});
    if (!file) {
        Debug::Log("Audio clip not found: " + path + " (no .wav or .ogg under " + Resources::Root().string() + ")");
        return SilentClip(path);
    }
    std::ifstream in(*file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that failed to open has its fail bit set without the end bit, which is the case
    // caught here.
    if (!in.good() && !in.eof()) {
        Debug::LogError("Audio clip " + file->string() + ": cannot be read");
        return SilentClip(path);
    }
    std::string error;
    auto clip = AudioClip::Decode(path, std::as_bytes(std::span(raw)), error);
    if (!clip) {
        Debug::LogError("Audio clip " + file->string() + ": " + error);
        return SilentClip(path);
    }
    return clip;
}

}  // namespace

// frames_ is computed from data_ and channels_, so those members must stay declared before it. An
// incomplete last frame is not counted: 7 samples in 2 channels make 3 frames.
AudioClip::AudioClip(std::string path, std::vector<float> interleaved, int channels, int frequency)
    : path_(std::move(path)), data_(std::move(interleaved)), channels_(channels > 0 ? channels : 1),
      frequency_(frequency > 0 ? frequency : 44100), frames_(int(data_.size() / std::size_t(channels_))) {}

AudioClipRef AudioClip::Load(std::string_view resourcePath) {
    // The root is part of the key, so the same path under another root is a separate clip.
    std::string key = Resources::Root().string() + '\n' + std::string(resourcePath);
    auto& cache = Cache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.clips.find(key); it != cache.clips.end()) return it->second;
    }
    // Reading and decoding run outside the lock so that other threads can still fetch clips. Two
    // threads may then load the same path at once; emplace keeps the first clip stored and both
    // return that one.
    AudioClipRef clip = LoadUncached(resourcePath);
    std::lock_guard lock(cache.mutex);
    return cache.clips.emplace(std::move(key), std::move(clip)).first->second;
}

AudioClipRef AudioClip::Decode(std::string path, std::span<const std::byte> bytes, std::string& error) {
    std::optional<audio::DecodedSound> sound;
    if (StartsWith(bytes, "OggS"))
        sound = audio::DecodeOgg(bytes, error);
    else if (StartsWith(bytes, "RIFF"))
        sound = audio::DecodeWav(bytes, error);
    else
        error = "neither a WAV nor an Ogg file";
    if (!sound) return nullptr;
    return std::make_shared<AudioClip>(std::move(path), std::move(sound->samples), sound->channels, sound->frequency);
}

// Clips still held elsewhere live on through their shared pointers; only a later Load reads the
// file again.
void AudioClip::ClearCache() {
    std::lock_guard lock(Cache().mutex);
    Cache().clips.clear();
}

std::string AudioClip::name() const {
    auto slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

float AudioClip::length() const { return float(double(frames_) / frequency_); }

// Frames lie one after another with their channels side by side: frame 2, channel 1 of a stereo
// clip is element 2 * 2 + 1 = 5.
float AudioClip::Sample(int frame, int channel) const {
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
    return data_[std::size_t(frame) * std::size_t(channels_) + std::size_t(channel)];
}

void FieldCodec<AudioClipRef>::Read(const Json& j, AudioClipRef& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    // A value of the wrong type leaves `out` as it was.
    if (!j.is_string()) return ctx.Error("expected a sound resource path");
    out = AudioClip::Load(j.get<std::string>());
}

// A silent clip keeps the path it was asked for, so saving a scene doesn't lose the reference to a
// missing file.
Json FieldCodec<AudioClipRef>::Write(const AudioClipRef& clip) { return clip ? Json(clip->path()) : Json(nullptr); }

}  // namespace engine
