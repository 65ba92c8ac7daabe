#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// One job at a time on a worker thread, with a completion step. The
// completion runs on the worker thread, right after the work: hand anything meant for
// the main thread to a MainThreadQueue from there.
class BackgroundWorker {
public:
    struct Result {
        bool cancelled = false;  // cancellation was asked for before the work ended
        std::string error;       // what the work threw; empty when it returned
        bool failed() const { return !error.empty(); }
    };
    // What the work sees of its worker: whether it should stop early.
    class Token {
    public:
        bool cancellationPending() const { return flag_->load(); }

    private:
        friend class BackgroundWorker;
        explicit Token(std::shared_ptr<std::atomic<bool>> f) : flag_(std::move(f)) {}
        std::shared_ptr<std::atomic<bool>> flag_;
    };
    using Work = std::function<void(const Token&)>;
    using Completed = std::function<void(const Result&)>;

    BackgroundWorker() = default;
    // A worker destroyed while busy lets its work and completion run to their end.
    ~BackgroundWorker() = default;
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // False, and nothing starts, while the previous work is still running or when no
    // thread can be made (the completion then runs at once with the error).
    bool Run(Work work, Completed completed);
    void Cancel();
    bool isBusy() const;
    bool cancellationPending() const;

private:
    struct State {
        std::atomic<bool> busy{false};
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace engine
