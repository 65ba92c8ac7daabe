#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace engine {

// A handle on one HTTP transfer started by Http; copies share it. Poll isDone() from a
// per-frame step, or `co_await request.Wait()` in a timed routine. The results may be
// read once isDone() is true; before that they read as empty.
class HttpRequest {
public:
    // An empty handle reads as a finished, failed request.
    HttpRequest();

    bool isDone() const;
    // Done with an answer whose status is 2xx.
    bool succeeded() const;
    // The answer's status, 0 when there was none (no connection, timeout, cancelled).
    int status() const;
    // What went wrong, empty on success: a transport error ("Operation timed out ..."),
    // or "HTTP 500" for an answer outside 2xx.
    const std::string& error() const;
    // The answer's bytes (also of a failure status); pictures come through unchanged.
    const std::string& body() const;
    const std::string& contentType() const;
    const std::string& url() const;

    // Ends the transfer soon; it then finishes with the error "cancelled".
    void Cancel();
    // Blocks the calling thread (a worker's, or a test's) until done or the timeout passes.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    // Resumes the routine on the first routine step after the transfer ended.
    detail::WaitAwaiter Wait() const;

    struct State;
    explicit HttpRequest(std::shared_ptr<State> state);

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
