/*
 * Starts detached threads and counts those still running. Start raises the count and Finish lowers
 * it, either at the end of the thread or when none could be made; WaitIdle sleeps until the count
 * reaches zero.
 */
#include "engine/platform/WorkerThreads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t running = 0;
};

// Never destroyed: detached threads may still end after static destruction began.
Counter& Workers() {
    static Counter* counter = new Counter;
    return *counter;
}

void Finish() {
    Counter& c = Workers();
    std::lock_guard lock(c.mutex);
    if (--c.running == 0) c.idle.notify_all();
}

}  // namespace

bool WorkerThreads::Start(std::function<void()> work, std::string name) {
    Counter& c = Workers();
    {
        std::lock_guard lock(c.mutex);
        // Counted before the thread exists. Otherwise a WaitIdle right after Start could see zero,
        // or a quick job could finish first and wrap the unsigned count.
        ++c.running;
    }
    try {
        std::thread([work = std::move(work), name = std::move(name)] {
            try {
                work();
            } catch (const std::exception& e) {
                Debug::LogError("worker thread '" + name + "' failed: " + e.what());
            } catch (...) {
                Debug::LogError("worker thread '" + name + "' failed with an unknown exception");
            }
            Finish();
        }).detach();
    } catch (const std::system_error& e) {
        // No thread exists to call Finish, so the count is taken back here; left raised, it would
        // make each later WaitIdle time out.
        Finish();
        Debug::LogError(std::string("cannot start a worker thread: ") + e.what());
        return false;
    }
    return true;
}

bool WorkerThreads::WaitIdle(std::chrono::milliseconds timeout) {
    Counter& c = Workers();
    std::unique_lock lock(c.mutex);
    return c.idle.wait_for(lock, timeout, [&] { return c.running == 0; });
}

std::size_t WorkerThreads::Running() {
    Counter& c = Workers();
    std::lock_guard lock(c.mutex);
    return c.running;
}

}  // namespace engine
