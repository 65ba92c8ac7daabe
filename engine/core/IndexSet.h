#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// A set of small indices given back in ascending order: a pass over the few members of a long
// list that changed, in the list's order, without sorting them.
class IndexSet {
public:
    void Add(std::size_t i) {
        const std::size_t word = i / 64;
        if (word >= words_.size()) words_.resize(word + 1, 0);
        words_[word] |= std::uint64_t(1) << (i % 64);
    }
    // Each member in ascending order, emptying the set.
    template <class F>
    void Drain(F&& f) {
        for (std::size_t w = 0; w < words_.size(); ++w)
            for (std::uint64_t bits = std::exchange(words_[w], 0); bits; bits &= bits - 1)
                f(w * 64 + std::size_t(std::countr_zero(bits)));
    }

private:
    std::vector<std::uint64_t> words_;
};

}  // namespace engine
