/*
 * Turns the bytes of a WAV or Ogg Vorbis file into interleaved float samples with a rate and a
 * channel count. The WAV side walks the chunks, remembers the format and where the samples lie,
 * checks both once the walk is over, and then converts sample by sample. The Ogg side lets
 * stb_vorbis decode block by block and appends what it gets. Both work from memory, and on failure
 * they return nullopt with a reason in `error`.
 */
#include "engine/audio/AudioDecoders.h"

#include <cstdint>
#include <cstring>
#include <limits>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine::audio {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Built byte by byte, so the result depends neither on the byte order of the machine nor on the
// alignment of p.
std::uint32_t ReadU32(const std::byte* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t ReadU16(const std::byte* p) { return std::uint16_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8); }
bool HasTag(const std::byte* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Expects a format and bit count that DecodeWav has already accepted: float means 32 or 64 bits
// here, and the default case of the switch is 32-bit integer PCM. Integers are divided by half
// their range, so 16-bit -32768 becomes -1 and 32767 stays just below 1.
float ReadSample(const std::byte* p, std::uint16_t format, int bits) {
    if (format == kFormatFloat) {
        if (bits == 32) {
            std::uint32_t u = ReadU32(p);
            float f;
            std::memcpy(&f, &u, 4);
            return f;
        }
        std::uint64_t u = std::uint64_t(ReadU32(p)) | std::uint64_t(ReadU32(p + 4)) << 32;
        double d;
        std::memcpy(&d, &u, 8);
        return float(d);
    }
    switch (bits) {
        case 8: return (float(std::uint8_t(p[0])) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
        case 16: return float(std::int16_t(ReadU16(p))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down carries the
            // sign along. Bytes FF FF FF give -256, and after the shift -1; placed at the bottom
            // they would read as 16777215.
            std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
            return float(v >> 8) / 8388608.0f;
        }
        default: return float(double(std::int32_t(ReadU32(p))) / 2147483648.0);
    }
}

}  // namespace

std::optional<DecodedSound> DecodeWav(std::span<const std::byte> bytes, std::string& error) {
    if (bytes.size() < 12 || !HasTag(bytes.data(), "RIFF") || !HasTag(bytes.data() + 8, "WAVE")) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return std::nullopt;
    }
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    bool haveFormat = false;
    const std::byte* data = nullptr;
    std::size_t dataSize = 0;

    // The first 12 bytes are the RIFF tag, the overall size and the WAVE tag; chunks follow.
    // Nothing is converted during the walk, so the data chunk may come before the format chunk. If
    // a chunk is repeated, the last one counts.
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::byte* chunk = bytes.data() + at;
        std::size_t size = ReadU32(chunk + 4);
        std::size_t available = bytes.size() - at - 8;
        if (HasTag(chunk, "fmt ")) {
            // The fields read below reach 16 bytes into the chunk body, so a shorter body, or one
            // cut off by the end of the file, can't be used.
            if (size < 16 || size > available) {
                error = "WAV format chunk is truncated";
                return std::nullopt;
            }
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            rate = ReadU32(chunk + 12);
            blockAlign = ReadU16(chunk + 20);
            bits = ReadU16(chunk + 22);
            // The extensible format keeps the real format code in the first two bytes of its
            // sub-format, 24 bytes into the body. With the 8-byte chunk header that is offset 32.
            if (format == kFormatExtensible && size >= 40) format = ReadU16(chunk + 32);  // sub-format GUID
            haveFormat = true;
        } else if (HasTag(chunk, "data")) {
            data = chunk + 8;
            // With 600 bytes left and a stated size of 1000, 600 are kept. The step below still
            // uses the stated size, lands past the end and finishes the walk.
            dataSize = size > available ? available : size;  // a cut-off file keeps what it has
        }
        // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) {
        error = "WAV file has no format chunk";
        return std::nullopt;
    }
    if (!data) {
        error = "WAV file has no data chunk";
        return std::nullopt;
    }
    bool integer = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool floating = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!integer && !floating) {
        error = "unsupported WAV encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
                " bits); only PCM and float samples are read";
        return std::nullopt;
    }
    // 16-bit stereo needs a block of at least 4 bytes. A larger block is accepted, and its extra
    // bytes are skipped because frames are addressed by blockAlign. This test also keeps
    // blockAlign above zero for the division further down.
    if (channels == 0 || rate == 0 || blockAlign < channels * (bits / 8)) {
        error = "WAV format chunk is inconsistent (channels, rate or block size)";
        return std::nullopt;
    }
    if (rate > std::uint32_t(std::numeric_limits<int>::max())) {
        error = "WAV sample rate out of range";
        return std::nullopt;
    }

    DecodedSound out;
    out.channels = channels;
    out.frequency = int(rate);
    // Whole frames only: 10 bytes in blocks of 4 give 2 frames, and the last 2 bytes are dropped.
    std::size_t frames = dataSize / blockAlign;
    out.samples.resize(frames * channels);
    const int bytesPerSample = bits / 8;
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out.samples[f * channels + c] = ReadSample(data + f * blockAlign + c * bytesPerSample, format, bits);
    return out;
}

std::optional<DecodedSound> DecodeOgg(std::span<const std::byte> bytes, std::string& error) {
    if (bytes.size() < 4 || !HasTag(bytes.data(), "OggS")) {
        error = "not an Ogg file (no OggS header)";
        return std::nullopt;
    }
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast.
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) {
        error = "Ogg file too large";
        return std::nullopt;
    }
    int code = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                           &code, nullptr);
    if (!v) {
        error = "not a readable Ogg Vorbis stream (decoder error " + std::to_string(code) + ")";
        return std::nullopt;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    DecodedSound out;
    out.channels = info.channels;
    out.frequency = int(info.sample_rate);
    // The stated length only reserves memory. How much is really decoded is settled by the loop,
    // so a length of 0 does no harm.
    if (unsigned total = stb_vorbis_stream_length_in_samples(v)) out.samples.reserve(std::size_t(total) * info.channels);
    std::vector<float> block(4096 * std::size_t(info.channels));
    for (;;) {
        // The last argument counts floats over all channels, while the result counts frames per
        // channel. A stereo block holds 8192 floats and yields at most 4096 frames, hence the
        // multiplication in the insert.
        int frames = stb_vorbis_get_samples_float_interleaved(v, info.channels, block.data(), int(block.size()));
        if (frames <= 0) break;
        out.samples.insert(out.samples.end(), block.begin(), block.begin() + std::ptrdiff_t(frames) * info.channels);
    }
    // Closed before the last check, so the decoder is released whether that check passes or fails.
    stb_vorbis_close(v);
    if (out.channels <= 0 || out.frequency <= 0) {
        error = "Ogg Vorbis stream has no channels or no sample rate";
        return std::nullopt;
    }
    return out;
}

}  // namespace engine::audio
