/*
 * Runs one job at a time on a thread from WorkerThreads, then its completion on that same thread.
 * The busy and cancel flags live in a state the running job shares, so the job may outlive the
 * worker object.
 */
#include "engine/platform/BackgroundWorker.h"

#include <exception>

#include "engine/platform/WorkerThreads.h"

namespace engine {

bool BackgroundWorker::Run(Work work, Completed completed) {
    bool idle = false;
    // Test and claim are one atomic step: of two threads calling Run together, only one gets past.
    if (!state_->busy.compare_exchange_strong(idle, true)) return false;
    // Cleared only after the claim, so a rejected Run leaves a cancel request for the current job
    // standing.
    state_->cancel->store(false);
    auto done = std::make_shared<Completed>(std::move(completed));
    auto run = [state = state_, work = std::move(work), done] {
        Result result;
        try {
            work(Token(state->cancel));
        } catch (const std::exception& e) {
            result.error = e.what()[0] ? e.what() : "the background work failed";
        } catch (...) {
            result.error = "the background work failed with an unknown exception";
        }
        result.cancelled = state->cancel->load();
        // Not busy before the completion, so that it may start the next work.
        state->busy.store(false);
        if (*done) (*done)(result);
    };
    if (WorkerThreads::Start(run, "background worker")) return true;
    state_->busy.store(false);
    if (*done) (*done)(Result{false, "cannot start a worker thread"});
    return false;
}

void BackgroundWorker::Cancel() { state_->cancel->store(true); }

bool BackgroundWorker::isBusy() const { return state_->busy.load(); }

bool BackgroundWorker::cancellationPending() const { return state_->cancel->load(); }

}  // namespace engine
