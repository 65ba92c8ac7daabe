#pragma once
#include <cstdint>

#include "engine/core/Layers.h"
#include "engine/core/World.h"

// The layers of the objects that carry a component of type T in the current world, active
// or not: an overlap query that looks for Ts needs no other layer, and skips the cabin's
// thousands of seat and wall colliders. T's creation step calls Made(); the mask is worked
// out again only after a T was made or any object's layer changed, so it always holds
// every T's layer (one that went away may linger, which asks a little more of a query).
template <class T>
class LayerCensus {
public:
    static void Made() { ++made_; }
    // How many Ts were made so far (in any world).
    static std::uint64_t MadeCount() { return made_; }

    static std::uint32_t Mask() {
        engine::World& w = engine::World::Current();
        if (&w != world_ || w.changes().layers != layerChanges_ || made_ != madeSeen_) {
            world_ = &w;
            layerChanges_ = w.changes().layers;
            madeSeen_ = made_;
            mask_ = 0;
            for (const T* t : w.FindObjectsOfType<T>(true)) mask_ |= engine::Layers::Bit(t->gameObject().layer());
        }
        return mask_;
    }

private:
    static inline std::uint64_t made_ = 0, madeSeen_ = ~std::uint64_t(0), layerChanges_ = 0;
    static inline const engine::World* world_ = nullptr;
    static inline std::uint32_t mask_ = engine::Layers::All;
};
