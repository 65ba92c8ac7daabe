#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

using RoutineId = std::uint64_t;
class World;
struct RoutineSlot;

// A timed routine: a C++20 coroutine that returns Routine and awaits
//   co_await WaitForSeconds(1.5f);        // game time, scaled by the time scale
//   co_await WaitForSecondsRealtime(1.0f); // unscaled
//   co_await NextFrame();
//   co_await WaitUntil([&] { return done; });
//   co_await OtherRoutine();               // runs it to its end, then goes on
// Start it with Component::StartCoroutine. Each wait resumes on a later frame, in the
// routine phase after the per-frame steps.
class Routine {
public:
    struct promise_type {
        RoutineSlot* slot = nullptr;                 // the scheduler entry of the outermost routine
        std::coroutine_handle<promise_type> parent;  // the routine awaiting this one
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine from another runs it as a nested step.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
    // A failed nested routine fails the one awaiting it.
    void await_resume() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    Handle handle_;
};

// What the innermost running routine waits for.
struct RoutineWait {
    enum class Kind { None, Frame, ScaledSeconds, RealSeconds, Until, Child };
    Kind kind = Kind::None;
    std::uint64_t fromFrame = 0;  // never resumes in the frame the wait began
    double until = 0;
    std::function<bool()> predicate;
};

struct RoutineSlot {
    RoutineId id = 0;
    World* world = nullptr;
    class Component* owner = nullptr;
    Routine::Handle root;
    Routine::Handle leaf;  // the routine that is suspended now
    RoutineWait wait;
    bool finished = false;
    bool running = false;        // inside resume: stopping must wait until it yields
    bool stopRequested = false;
};

namespace detail {
// Records the wait in the slot of the suspending routine and yields.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
}  // namespace detail

detail::WaitAwaiter WaitForSeconds(float seconds);
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
detail::WaitAwaiter NextFrame();
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate);
detail::WaitAwaiter WaitWhile(std::function<bool()> predicate);

}  // namespace engine
