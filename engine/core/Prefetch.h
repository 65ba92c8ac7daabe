#pragma once
#include <cstddef>

namespace engine {

// The frame's passes over every renderer, collider or component chase pointers into
// objects scattered over the heap, a few cache lines each, thousands a frame. Asking for
// the objects of items some way ahead lets those loads overlap instead of waiting one
// after another. A hint only: it changes no result.
inline void PrefetchObject(const void* p, std::size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
}

// How far ahead a pass asks: the items themselves farthest, what they point at nearer
// (read from an item fetched earlier), and what that points at nearer still.
constexpr std::size_t kPrefetchFar = 24;
constexpr std::size_t kPrefetchMid = 16;
constexpr std::size_t kPrefetchNear = 8;

}  // namespace engine
