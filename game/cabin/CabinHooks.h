#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Layers.h"

namespace engine {
class GameObject;
}

// What the cabin's zones need of the person model, which lives further up: who counts as
// a person and who is the player's passenger. By default an object carrying a component
// registered as one of the person kinds; the person model may install its own answers.
struct CabinHooks {
    static std::function<bool(const engine::GameObject&)> isPerson;
    static std::function<bool(const engine::GameObject&)> isUserPassenger;
    // Every layer an object that isPerson holds for may be on, so that a zone counting people
    // looks at no other; unset, every layer. Whoever replaces isPerson sets this with it.
    static std::function<std::uint32_t()> personLayers;

    static bool IsPerson(const engine::GameObject& go) { return isPerson && isPerson(go); }
    static bool IsUserPassenger(const engine::GameObject& go) { return isUserPassenger && isUserPassenger(go); }
    static std::uint32_t PersonLayers() { return personLayers ? personLayers() : engine::Layers::All; }
    // Puts the default answers back (tests).
    static void Reset();
};
