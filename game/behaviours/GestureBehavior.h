#pragma once
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
}

// Base of the gestures that animate a person in place. The player's controls (when this is
// the player's passenger and they are on) are locked from the start until the gesture
// completes or is interrupted.
class GestureBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

protected:
    void Start() override;
    // Marks the gesture done and gives the player the controls back.
    void Complete();
};

// A gesture played on the person's own animator, waiting for one named state.
class AnimatedGestureBehavior : public GestureBehavior {
public:
    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<Person> myPerson;
    engine::Handle<engine::Animator> myAnimator;
    std::string animationName;

protected:
    explicit AnimatedGestureBehavior(std::string animation = {}) : animationName(std::move(animation)) {}
    // The opening of the start step: not done yet, the person and its animator (switched on).
    // The derived start step ends with GestureBehavior::Start(), once it has chosen its state.
    void TakePerson();
};
