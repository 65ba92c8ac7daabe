#pragma once
#include "game/behaviours/GestureBehavior.h"

namespace engine {
class Animator;
}

// "Brace": leans forward onto the seat back ahead (its distance measured by a ray from the
// head) until the brace pose is held; the person counts as bracing even when interrupted.
class BraceBehavior : public AnimatedGestureBehavior {
public:
    BraceBehavior() : AnimatedGestureBehavior("KeepBracePosition") {}
    void SafelyDestroy() override;

    // The "BraceDistance" of this person now: 0 for crew, else the head's free room ahead.
    float BraceDistance();

protected:
    void Start() override;
    void Update() override;
};

// "Unbrace": lets go of the brace pose; complete once it has been left.
class UnbraceBehavior : public AnimatedGestureBehavior {
public:
    UnbraceBehavior() : AnimatedGestureBehavior("KeepBracePosition") {}
    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;
};
