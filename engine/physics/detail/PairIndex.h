#pragma once
// Internal to the physics layer: a flat hash map from a pair's key to a number, emptied in
// constant time (each slot remembers the generation that filled it).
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
        size_ = 0;
    }
    // Whether `more` keys fit without a Reset.
    bool Holds(std::size_t more) const { return 2 * (size_ + more) <= slots_.size(); }
    void Insert(Key key, std::uint32_t value) {
        for (std::size_t i = Hash(key) & mask_;; i = (i + 1) & mask_)
            if (Slot& s = slots_[i]; s.generation != generation_ || s.key == key) {
                size_ += s.generation != generation_;
                s = {key, value, generation_};
                return;
            }
    }
    // Linear probing keeps no holes: the keys after the erased one in its run move back
    // into it where their home allows.
    void Erase(Key key) {
        if (slots_.empty()) return;
        std::size_t hole = Hash(key) & mask_;
        for (;; hole = (hole + 1) & mask_) {
            const Slot& s = slots_[hole];
            if (s.generation != generation_) return;
            if (s.key == key) break;
        }
        --size_;
        for (std::size_t j = (hole + 1) & mask_;; j = (j + 1) & mask_) {
            Slot& s = slots_[j];
            if (s.generation != generation_) break;
            std::size_t home = Hash(s.key) & mask_;
            // Stays when its home lies cyclically in (hole, j].
            if (((j - home) & mask_) < ((j - hole) & mask_)) continue;
            slots_[hole] = s;
            hole = j;
        }
        slots_[hole].generation = generation_ - 1;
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
    std::size_t size_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine::physics_detail
