#pragma once
#include <string>

#include "game/behaviours/GestureBehavior.h"

namespace engine {
class Animator;
}
class UserControls;

// "BendDown": crouches (the walk in smoke) and is done as soon as the crouch is reached.
class BendDownBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<Person> myPerson;
    engine::Handle<engine::Animator> myAnimator;
    std::string animationName = "WalkBentDown";
    engine::Handle<UserControls> myUserControls;

protected:
    void Start() override;
    void Update() override;
};

// "Rise": stands up straight again; done once the person stands in "Idle".
class RiseBehavior : public AnimatedGestureBehavior {
public:
    RiseBehavior() : AnimatedGestureBehavior("Idle") {}

    bool doneOnce = false;

protected:
    void Start() override;
    void Update() override;
};
