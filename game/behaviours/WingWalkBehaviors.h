#pragma once
#include <limits>
#include <memory>
#include <string>

#include "engine/animation/AnimatorHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/behaviours/PostExitBehaviors.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
class NavMeshAgent;
class NavMeshObstacle;
}  // namespace engine
class Passenger;

// "MoveToWingSlide": walks the wing on the navigation mesh to the exit's child "SlidePlace".
// Held up by people standing still, it slows down and its stopping distance grows (up to a
// cap), so that a walker in a crowd eventually counts as arrived.
class MoveToWingSlideBehavior : public QuorvinBehavior, public engine::AnimatorMoveHandler {
public:
    static constexpr SpeedRamp kRamp{0.4f, 1.5f, 3.5f};
    static constexpr SpeedRamp kLuggageRamp{0.3f, 0.3f, 1.0f};

    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    engine::Handle<engine::NavMeshAgent> agent;
    engine::Handle<engine::NavMeshObstacle> obstacle;
    engine::Handle<engine::Animator> animator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Vector3 desiredVelocity;
    engine::Handle<engine::GameObject> user;
    engine::Handle<Passenger> myPassenger;

    // What the walker does with a desired velocity of `speed` m/s heading `direction`
    // degrees off its facing (positive to the right): within 40 degrees up to 1.6 m/s and
    // within 90 above it, it walks on (turning only above 1.6 m/s); otherwise it stops and
    // turns in place.
    struct Steering {
        bool turnInPlace;
        float speed, direction;  // for the locomotion
    };
    static Steering Steer(float speed, float direction);

protected:
    void Start() override;
    void Update() override;
    void OnAnimatorMove(engine::Animator& animator) override;

    // What differs between the wing walkers.
    virtual const char* DestinationChild() const { return "SlidePlace"; }
    virtual bool SlowedByLuggage() const { return true; }
    virtual float StoppingDistanceCap() const { return 1.0f; }

private:
    // Touching somebody who stands still: slower, and the stopping distance grows (capped).
    void HeldUp();
    bool Arrived() const;
    void EndWalk();
    void Steer();
};

// "MoveToWingJumpPlace": the same walk to the exit's child "JumpPlace"; luggage does not
// slow it, and its stopping distance grows to 0.5 m at most.
class MoveToWingJumpPlaceBehavior : public MoveToWingSlideBehavior {
protected:
    const char* DestinationChild() const override { return "JumpPlace"; }
    bool SlowedByLuggage() const override { return false; }
    float StoppingDistanceCap() const override { return 0.5f; }
};

// "MoveToSafePlaceOnWings": the same walk to the exit's child "SafePlace", its stopping
// distance growing without a cap.
class MoveToSafePlaceOnWingsBehavior : public MoveToWingSlideBehavior {
protected:
    const char* DestinationChild() const override { return "SafePlace"; }
    float StoppingDistanceCap() const override { return std::numeric_limits<float>::infinity(); }
};
