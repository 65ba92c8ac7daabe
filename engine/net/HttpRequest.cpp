/*
 * The handle's side of a transfer: reads, waits for and cancels the state shared with the thread
 * that fills it. The result getters test done first and give empty values until it is set, because
 * the other fields are plain data the thread may still be writing.
 */
#include "engine/net/HttpRequest.h"

#include "engine/net/HttpRequestState.h"

namespace engine {
namespace {

const std::string& Empty() {
    static const std::string empty;
    return empty;
}

}  // namespace

// Setting done under the mutex keeps WaitFor from missing the notification between testing done
// and going to sleep. The results must be complete before this call.
void HttpRequest::State::Finish() {
    {
        std::lock_guard lock(mutex);
        done.store(true, std::memory_order_release);
    }
    finished.notify_all();
}

HttpRequest::HttpRequest() : state_(std::make_shared<State>()) {
    state_->error = "no request was made";
    state_->done.store(true);
}

HttpRequest::HttpRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

bool HttpRequest::isDone() const { return state_->done.load(std::memory_order_acquire); }

bool HttpRequest::succeeded() const { return isDone() && state_->error.empty(); }

int HttpRequest::status() const { return isDone() ? state_->status : 0; }

const std::string& HttpRequest::error() const { return isDone() ? state_->error : Empty(); }

const std::string& HttpRequest::body() const { return isDone() ? state_->body : Empty(); }

const std::string& HttpRequest::contentType() const { return isDone() ? state_->contentType : Empty(); }

// Readable before the end too, since it is set before the thread starts.
const std::string& HttpRequest::url() const { return state_->url; }

void HttpRequest::Cancel() { state_->cancel.store(true); }

bool HttpRequest::WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->finished.wait_for(lock, timeout, [&] { return state_->done.load(std::memory_order_acquire); });
}

detail::WaitAwaiter HttpRequest::Wait() const {
    // The lambda holds its own share of the state, so the handle may be destroyed while the
    // routine waits.
    return WaitUntil([state = state_] { return state->done.load(std::memory_order_acquire); });
}

}  // namespace engine
