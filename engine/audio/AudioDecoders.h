#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::audio {

struct DecodedSound {
    std::vector<float> samples;  // interleaved, -1..1
    int channels = 0;
    int frequency = 0;
};

// RIFF/WAVE with integer PCM (8, 16, 24, 32 bits) or float (32, 64 bits) samples,
// plain or extensible format. Nullopt with the reason in `error`.
std::optional<DecodedSound> DecodeWav(std::span<const std::byte> bytes, std::string& error);
// Ogg Vorbis through stb_vorbis.
std::optional<DecodedSound> DecodeOgg(std::span<const std::byte> bytes, std::string& error);

}  // namespace engine::audio
