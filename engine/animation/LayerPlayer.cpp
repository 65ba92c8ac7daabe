#include "engine/animation/LayerPlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {
namespace {

// Durations and exit times are floats and sums of 20 ms frames are not exact in binary; a
// point in time reached within this margin counts as reached, not one frame late.
constexpr double kTimeSlack = 1e-6;

// Advances a state's time and returns the root motion of that stretch. A state that does
// not loop holds its last pose, and stops moving, once one pass is over. Inline: every layer
// of every animator advances every frame.
[[gnu::always_inline]] inline RootMotionStep Advance(const AnimatorState& s, const AnimatorParameters& params, double& time, double dt) {
    double before = time;
    time += dt;
    if (!s.hasRootMotion()) return {};
    double len = s.length;
    double played = s.loop ? dt : std::max(0.0, std::min(time, len) - std::min(before, len));
    RootMotionStep step;
    step.forward = float(params.MotionValue(s.forward) * played);
    step.right = float(params.MotionValue(s.right) * played);
    step.yaw = float(params.MotionValue(s.yaw) * played + params.MotionValue(s.turn) * played / len);
    return step;
}

// Whether the exit point has been reached in the stretch (before, after] of normalized
// time. A loop passes it once per pass (e, e + 1, ...); a one-shot state stays past it.
bool ExitReached(const AnimatorState& s, float exitTime, double before, double after) {
    double b = before / s.length;
    double a = after / s.length + kTimeSlack;
    if (a < exitTime) return false;
    if (!s.loop) return true;
    double point = exitTime + std::floor(a - exitTime);
    return point > b;
}

}  // namespace

void LayerPlayer::Reset(const AnimatorLayer& layer) {
    current_ = layer.entry;
    time_ = 0.0;
    inTransition_ = false;
    next_ = -1;
    nextTime_ = elapsed_ = duration_ = 0.0;
    pending_.reset();
    scanState_ = -1;
}

// Inline in Update, its one caller: every layer looks for a transition every frame.
[[gnu::always_inline]] inline const AnimatorTransition* LayerPlayer::Find(const AnimatorLayer& layer,
                                                                         const AnimatorParameters& params,
                                                                         double before) const {
    const AnimatorState& s = layer.states[std::size_t(current_)];
    const bool fresh = current_ != scanState_ || &layer != scanLayer_;
    const std::uint64_t changed = fresh ? ~std::uint64_t(0) : params.ChangedSince(scanRevision_, scanReads_);
    if (changed == 0) {
        scanRevision_ = params.revision();
        for (const AnimatorTransition* t : waiting_)
            if (ExitReached(s, *t->exitTime, before, time_)) return t;
        return nullptr;
    }
    if (fresh) {
        scanned_.clear();
        readsOf_.clear();
        scanReads_ = 0;
        auto look = [&](const AnimatorTransition& t) {
            scanned_.push_back(&t);
            readsOf_.push_back(t.reads);
            scanReads_ |= t.reads;
        };
        // An any-state transition never restarts the state it leads to; it would fire again
        // on every update while its condition holds.
        for (const AnimatorTransition& t : layer.anyState)
            if (t.destination != current_) look(t);
        for (const AnimatorTransition& t : s.transitions) look(t);
        holds_.assign((scanned_.size() + 63) / 64, 0);
        testers_.assign(scanned_.size() <= 64 ? 64 : 0, 0);
        if (!testers_.empty())
            for (std::size_t i = 0; i < scanned_.size(); ++i)
                for (std::uint64_t bits = readsOf_[i]; bits; bits &= bits - 1)
                    testers_[std::size_t(std::countr_zero(bits))] |= std::uint64_t(1) << i;
    }
    waiting_.clear();
    scanState_ = -1;  // stands again once the scan finds nothing
    // Testing every condition before taking the first that fires gives what testing in order
    // would: a test changes nothing.
    auto test = [&](std::size_t i) {
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        std::uint64_t& word = holds_[i / 64];
        word = params.Holds(*scanned_[i]) ? word | bit : word & ~bit;
    };
    if (fresh || testers_.empty()) {
        for (std::size_t i = 0; i < scanned_.size(); ++i)
            if (fresh || (readsOf_[i] & changed)) test(i);
    } else {
        std::uint64_t tested = 0;
        for (std::uint64_t bits = changed; bits; bits &= bits - 1) tested |= testers_[std::size_t(std::countr_zero(bits))];
        for (; tested; tested &= tested - 1) test(std::size_t(std::countr_zero(tested)));
    }
    for (std::size_t w = 0; w < holds_.size(); ++w)
        for (std::uint64_t bits = holds_[w]; bits; bits &= bits - 1) {
            const AnimatorTransition* t = scanned_[w * 64 + std::size_t(std::countr_zero(bits))];
            if (!t->exitTime || ExitReached(s, *t->exitTime, before, time_)) return t;
            waiting_.push_back(t);
        }
    scanRevision_ = params.revision();
    scanState_ = current_;
    scanLayer_ = &layer;
    return nullptr;
}

RootMotionStep LayerPlayer::Update(const AnimatorLayer& layer, AnimatorParameters& params, double dt) {
    if (pending_) {
        Command c = *pending_;
        pending_.reset();
        if (Apply(layer, c)) return {};
    }
    const AnimatorState& cur = layer.states[std::size_t(current_)];
    if (inTransition_) {
        RootMotionStep from = Advance(cur, params, time_, dt);
        RootMotionStep to = Advance(layer.states[std::size_t(next_)], params, nextTime_, dt);
        elapsed_ += dt;
        float w = float(std::min(1.0, elapsed_ / duration_));
        if (elapsed_ + kTimeSlack >= duration_) {
            current_ = next_;
            time_ = nextTime_;
            inTransition_ = false;
            next_ = -1;
        }
        return {from.forward + (to.forward - from.forward) * w, from.right + (to.right - from.right) * w,
                from.yaw + (to.yaw - from.yaw) * w};
    }
    double before = time_;
    RootMotionStep step = Advance(cur, params, time_, dt);
    if (const AnimatorTransition* t = Find(layer, params, before)) {
        params.Consume(*t);
        Start(t->destination, t->duration);
    }
    return step;
}

bool LayerPlayer::Apply(const AnimatorLayer& layer, const Command& c) {
    if (c.crossFade) {
        Start(c.state, double(*c.value) * layer.states[std::size_t(current_)].length);
        return true;
    }
    if (!c.value && !inTransition_ && current_ == c.state) return false;
    inTransition_ = false;
    next_ = -1;
    current_ = c.state;
    time_ = c.value ? double(*c.value) * layer.states[std::size_t(c.state)].length : 0.0;
    return true;
}

void LayerPlayer::Start(int destination, double duration) {
    if (duration <= 0.0) {
        current_ = destination;
        time_ = 0.0;
        inTransition_ = false;
        next_ = -1;
        return;
    }
    inTransition_ = true;
    next_ = destination;
    nextTime_ = 0.0;
    elapsed_ = 0.0;
    duration_ = duration;
}

}  // namespace engine
