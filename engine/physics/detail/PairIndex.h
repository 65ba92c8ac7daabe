#pragma once
// Internal to the physics layer: a flat hash map from a pair's key to its place in a list,
// emptied in constant time (each slot remembers the generation that filled it).
#include <cstdint>
#include <vector>

namespace engine::physics_detail {

class PairIndex {
public:
    using Key = unsigned __int128;
    static constexpr std::uint32_t kNone = ~0u;

    // Empties the map, with room for `count` keys.
    void Reset(std::size_t count) {
        std::size_t want = 16;
        while (want < 2 * count) want *= 2;
        if (want > slots_.size()) {
            slots_.assign(want, Slot{});
            generation_ = 0;
        }
        mask_ = slots_.size() - 1;
        ++generation_;
    }
    void Insert(Key key, std::uint32_t value) {
        for (std::size_t i = Hash(key) & mask_;; i = (i + 1) & mask_)
            if (Slot& s = slots_[i]; s.generation != generation_ || s.key == key) {
                s = {key, value, generation_};
                return;
            }
    }
    std::uint32_t Find(Key key) const {
        if (slots_.empty()) return kNone;
        for (std::size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.generation != generation_) return kNone;
            if (s.key == key) return s.value;
        }
    }

private:
    struct Slot {
        Key key = 0;
        std::uint32_t value = kNone;
        std::uint32_t generation = 0;
    };
    static std::size_t Hash(Key k) {
        auto lo = std::uint64_t(k), hi = std::uint64_t(k >> 64);
        std::uint64_t h = (lo * 0x9E3779B97F4A7C15ull) ^ (hi * 0xC2B2AE3D27D4EB4Full);
        return std::size_t(h ^ (h >> 29));
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine::physics_detail
