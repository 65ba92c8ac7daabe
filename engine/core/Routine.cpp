/*
 * Passes control between nested routines and records what the innermost one waits for. Awaiting a
 * routine shares the caller's slot with the child and starts the child at once; when it ends,
 * control returns straight to its parent. The wait functions only describe a wait, which
 * WaitAwaiter completes and stores in the slot at suspension.
 */
#include "engine/core/Routine.h"

#include "engine/core/World.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // Back to the routine that awaited this one; the awaiting Routine object frees us.
        if (p.slot) p.slot->leaf = p.parent;
        return p.parent;
    }
    // Only the outermost routine gets here. Its frame stays suspended at its end, to be destroyed
    // through its handle.
    if (p.slot) p.slot->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    promise_type& child = handle_.promise();
    child.slot = awaiting.promise().slot;
    child.parent = awaiting;
    if (child.slot) {
        child.slot->leaf = handle_;
        // A placeholder while the child starts; the child's first timed wait overwrites it.
        child.slot->wait.kind = RoutineWait::Kind::Child;
    }
    return handle_;
}

namespace detail {
void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineSlot* slot = h.promise().slot;
    if (!slot) return;
    slot->leaf = h;
    const FrameTime& t = slot->world->time();
    wait.fromFrame = t.frameCount;
    // Until now until held a duration; adding the clock makes it a deadline. WaitForSeconds(1.5f)
    // at time 10 ends at 11.5.
    if (wait.kind == RoutineWait::Kind::ScaledSeconds) wait.until += t.time;
    if (wait.kind == RoutineWait::Kind::RealSeconds) wait.until += t.unscaledTime;
    slot->wait = std::move(wait);
}
}  // namespace detail

detail::WaitAwaiter WaitForSeconds(float seconds) {
    return {RoutineWait{RoutineWait::Kind::ScaledSeconds, 0, double(seconds), {}}};
}
detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {RoutineWait{RoutineWait::Kind::RealSeconds, 0, double(seconds), {}}};
}
detail::WaitAwaiter NextFrame() { return {RoutineWait{RoutineWait::Kind::Frame, 0, 0, {}}}; }
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {RoutineWait{RoutineWait::Kind::Until, 0, 0, std::move(predicate)}};
}
detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    // Negating the predicate lets both waits share the Until kind.
    return {RoutineWait{RoutineWait::Kind::Until, 0, 0, [p = std::move(predicate)] { return !p(); }}};
}

}  // namespace engine
