#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorParameters.h"

namespace engine {

// Root motion of one update: metres along the object's forward axis and degrees of yaw.
struct RootMotionStep {
    float forward = 0.0f;
    float right = 0.0f;
    float yaw = 0.0f;
    bool zero() const { return forward == 0.0f && right == 0.0f && yaw == 0.0f; }
};

// Where one layer of an animator stands: its current state and time, and the running
// transition. Each update does exactly one of: apply a queued Play/CrossFade; advance a
// running transition (finishing it enters the next state); advance the current state and
// then start at most one transition. So a state entered in an update only looks at its
// outgoing transitions from the next update on.
class alignas(64) LayerPlayer {
public:
    void Reset(const AnimatorLayer& layer);

    int current() const { return current_; }
    int next() const { return inTransition_ ? next_ : -1; }
    bool inTransition() const { return inTransition_; }
    double currentTime() const { return time_; }  // seconds in the current state
    double nextTime() const { return nextTime_; }
    double transitionElapsed() const { return elapsed_; }
    double transitionDuration() const { return duration_; }

    // Applied at the layer's next update; the last command of a frame wins. Play without a
    // time is a no-op when the state is current and no transition runs.
    void QueuePlay(int state, std::optional<float> normalizedTime) { pending_ = Command{false, state, normalizedTime}; }
    void QueueCrossFade(int state, float normalizedDuration) {
        pending_ = Command{true, state, normalizedDuration};
    }

    RootMotionStep Update(const AnimatorLayer& layer, AnimatorParameters& params, double dt);

private:
    struct Command {
        bool crossFade = false;
        int state = 0;
        std::optional<float> value;  // normalized time (Play) or duration (CrossFade)
    };

    bool Apply(const AnimatorLayer& layer, const Command& c);
    void Start(int destination, double duration);
    const AnimatorTransition* Find(const AnimatorLayer& layer, const AnimatorParameters& params, double before) const;

    int current_ = 0;
    double time_ = 0.0;
    bool inTransition_ = false;
    int next_ = -1;
    double nextTime_ = 0.0;
    double elapsed_ = 0.0;
    double duration_ = 0.0;
    std::optional<Command> pending_;
    // What the last scan of the current state's transitions found, while it stands: the
    // transitions it looks at (any-state ones first, none that would restart the state), a bit
    // per one whose conditions held, and those that held and wait on the state's time. Until a
    // parameter they test or the state changes, only those can fire; a changed parameter tests
    // again only the transitions that read it, and the rest of the walk visits only what holds.
    mutable std::uint64_t scanRevision_ = 0;  // of the parameters, when the scan was taken
    mutable int scanState_ = -1;              // -1: no scan stands
    mutable const AnimatorLayer* scanLayer_ = nullptr;
    mutable std::uint64_t scanReads_ = 0;  // the parameters any of them tests
    // Those that held and wait on the state's time: read or cleared by every update, so kept
    // with the fields above, in the player's first two lines.
    mutable std::vector<const AnimatorTransition*> waiting_;
    mutable std::vector<const AnimatorTransition*> scanned_;
    mutable std::vector<std::uint64_t> readsOf_;  // as scanned_: AnimatorTransition::reads
    mutable std::vector<std::uint64_t> holds_;    // a bit per scanned_ entry
    // By parameter index, the scanned_ entries that test it as bits, while they fit in one word.
    mutable std::vector<std::uint64_t> testers_;
};

}  // namespace engine
