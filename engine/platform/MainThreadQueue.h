#pragma once
#include <functional>
#include <memory>

namespace engine {

class World;

// The way back from other threads to a world's main thread. Copies may be handed to
// any thread; actions posted run at the start of a later frame of that world, oldest
// first. Once the world is gone, posts are dropped instead of reaching freed memory.
class MainThreadQueue {
public:
    // Call on the main thread.
    explicit MainThreadQueue(World& world);
    static MainThreadQueue OfCurrentWorld();

    // Safe from any thread; false when the world no longer exists.
    bool Post(std::function<void()> action) const;

    struct Link;  // shared with the world, cut when it is destroyed

private:
    std::shared_ptr<Link> link_;
};

}  // namespace engine
