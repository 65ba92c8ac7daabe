#pragma once
#include <cstdint>
#include <string>

namespace engine {
class World;
}

// A fingerprint of what a run has simulated so far: the frame, and in a level scene
// the scenario clock, every person's place and behaviours, and the doors and slides;
// also where the shared random source stands.
// Two runs with the same seed and input give the same value frame by frame; the
// headless driver prints it so that a run can be checked for repeatability.
class SimulationStateHash {
public:
    static std::uint64_t Of(engine::World& world);
    // 16 hexadecimal digits.
    static std::string Text(std::uint64_t hash);
};
