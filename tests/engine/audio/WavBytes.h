#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The bytes of a WAV file holding the given interleaved samples (format 1 integer
// PCM of 8/16/24/32 bits, format 3 float of 32 bits).
inline std::string WavBytes(const std::vector<float>& samples, int channels, int rate, int bits = 16, int format = 1) {
    auto put = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    std::string data;
    for (float f : samples) {
        if (format == 3) {
            std::uint32_t u;
            std::memcpy(&u, &f, 4);
            put(data, u, 4);
        } else if (bits == 8) {
            put(data, std::uint32_t(std::lround(f * 127.0f) + 128), 1);
        } else {
            double scale = std::ldexp(1.0, bits - 1) - 1;
            put(data, std::uint32_t(std::int32_t(std::lround(f * scale))), bits / 8);
        }
    }
    int block = channels * bits / 8;
    std::string s = "RIFF";
    put(s, std::uint32_t(4 + 24 + 8 + data.size()), 4);
    s += "WAVEfmt ";
    put(s, 16, 4);
    put(s, std::uint32_t(format), 2);
    put(s, std::uint32_t(channels), 2);
    put(s, std::uint32_t(rate), 4);
    put(s, std::uint32_t(rate * block), 4);
    put(s, std::uint32_t(block), 2);
    put(s, std::uint32_t(bits), 2);
    s += "data";
    put(s, std::uint32_t(data.size()), 4);
    return s + data;
}

// A mono clip whose sample i is i / n (a ramp), so a window of output shows where it was read.
inline std::vector<float> Ramp(int n) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = float(i) / float(n);
    return v;
}
