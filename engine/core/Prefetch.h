#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

// The frame's passes over every renderer, collider or component chase pointers into
// objects scattered over the heap, a few cache lines each, thousands a frame. Asking for
// the objects of items some way ahead lets those loads overlap instead of waiting one
// after another. A hint only: it changes no result.
inline void PrefetchObject(const void* p, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) & ~(kLine - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + bytes;
    for (std::uintptr_t at = first; at < end; at += kLine) __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// How far ahead a pass asks: the items themselves farthest, what they point at nearer
// (read from an item fetched earlier), and what that points at nearer still.
constexpr std::size_t kPrefetchFar = 24;
constexpr std::size_t kPrefetchMid = 16;
constexpr std::size_t kPrefetchNear = 8;

}  // namespace engine
