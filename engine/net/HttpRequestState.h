#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "engine/net/HttpRequest.h"

namespace engine {

// Shared by the handle and the transfer thread. The thread writes the results, then
// sets done with release order; readers look at them only after seeing done.
struct HttpRequest::State {
    std::string url;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable finished;

    int status = 0;
    std::string error;
    std::string body;
    std::string contentType;

    void Finish();
};

}  // namespace engine
