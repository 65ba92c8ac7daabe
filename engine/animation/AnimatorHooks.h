#pragma once

namespace engine {

class Animator;

// A component of the animated object that takes over its root motion: while one is
// active and enabled, the animator hands it each update's motion (Animator::deltaPosition,
// rootRotation, ...) instead of moving the object. Derive alongside Component:
//   class Walker : public Component, public AnimatorMoveHandler { ... };
class AnimatorMoveHandler {
public:
    virtual void OnAnimatorMove(Animator& animator) = 0;

protected:
    ~AnimatorMoveHandler() = default;
};

// A component of the animated object that sets the inverse-kinematics goals of each
// update (hand goals, look-at). Goal weights start every update at 0, so a goal lasts
// only while a handler keeps setting it.
class AnimatorIKHandler {
public:
    virtual void OnAnimatorIK(Animator& animator) = 0;

protected:
    ~AnimatorIKHandler() = default;
};

}  // namespace engine
