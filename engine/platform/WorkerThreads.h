#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Short-lived threads of their own for file and network work. Each runs detached, so
// a thread stuck on a semaphore never holds up the program's exit; the count of
// running ones lets tests and shutdown wait for them.
class WorkerThreads {
public:
    // False (and a log line) when no thread could be made. An exception that escapes
    // the work is logged with the name and does not end the program.
    static bool Start(std::function<void()> work, std::string name = "worker");
    // Blocks until no worker runs or the timeout passes; true when none runs.
    static bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    static std::size_t Running();
};

}  // namespace engine
