#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one shared random source; the world seeds it, so a run is repeatable.
class Random {
public:
    static void InitState(std::uint32_t seed) { Engine().seed(seed); }
    // Uniform in [min, max], both included.
    static float Range(float min, float max) {
        if (max < min) std::swap(min, max);
        return min + (max - min) * float(Unit());
    }
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        std::uniform_int_distribution<int> d(min, maxExclusive - 1);
        return d(Engine());
    }
    // Uniform in [0, 1].
    static float value() { return float(Unit()); }
    static std::mt19937& Engine() {
        static std::mt19937 e(0);
        return e;
    }

private:
    // Inclusive of both ends: 24 random bits over 2^24 - 1.
    static double Unit() { return double(Engine()() >> 8) / double((1u << 24) - 1); }
};

}  // namespace engine
