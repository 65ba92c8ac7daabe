/*
 * Lets other threads post actions to a world through a link that both sides hold. A per-world
 * service creates the link and clears its world pointer when destroyed; queues share the link
 * rather than the world, so Post can tell whether the world is still there.
 */
#include "engine/platform/MainThreadQueue.h"

#include <mutex>

#include "engine/core/World.h"

namespace engine {

struct MainThreadQueue::Link {
    std::mutex mutex;
    World* world = nullptr;
};

namespace {

// Per-world owner of the link: cutting it under the lock is what makes a late post safe.
class MainThreadLinkService {
public:
    explicit MainThreadLinkService(World& w) : link(std::make_shared<MainThreadQueue::Link>()) { link->world = &w; }
    ~MainThreadLinkService() {
        std::lock_guard lock(link->mutex);
        link->world = nullptr;
    }
    MainThreadLinkService(const MainThreadLinkService&) = delete;
    MainThreadLinkService& operator=(const MainThreadLinkService&) = delete;

    std::shared_ptr<MainThreadQueue::Link> link;
};

}  // namespace

MainThreadQueue::MainThreadQueue(World& world) : link_(world.Service<MainThreadLinkService>().link) {}

MainThreadQueue MainThreadQueue::OfCurrentWorld() { return MainThreadQueue(World::Current()); }

bool MainThreadQueue::Post(std::function<void()> action) const {
    // Held across the call into the world: the service's destructor has to wait for it, so the
    // pointer cannot be cleared between check and use.
    std::lock_guard lock(link_->mutex);
    if (!link_->world) return false;
    link_->world->PostToMainThread(std::move(action));
    return true;
}

}  // namespace engine
