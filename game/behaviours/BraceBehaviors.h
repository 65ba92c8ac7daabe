#pragma once
#include "game/behaviours/GestureBehavior.h"

namespace engine {
class Animator;
}

// "Brace": leans forward onto the seat back ahead (its distance measured by a ray from the
// head) until the brace pose is held; the person counts as bracing even when interrupted.
class BraceBehavior : public GestureBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<Person> myPerson;
    engine::Handle<engine::Animator> myAnimator;
    std::string animationName = "KeepBracePosition";

    // The "BraceDistance" of this person now: 0 for crew, else the head's free room ahead.
    float BraceDistance();

protected:
    void Start() override;
    void Update() override;
};

// "Unbrace": lets go of the brace pose; complete once it has been left.
class UnbraceBehavior : public GestureBehavior {
public:
    void SafelyDestroy() override;

    bool completeAfterMoving = false;
    engine::Handle<Person> myPerson;
    engine::Handle<engine::Animator> myAnimator;
    std::string animationName = "KeepBracePosition";

protected:
    void Start() override;
    void Update() override;
};
