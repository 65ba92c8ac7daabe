#pragma once
#include "game/runtime/QuorvinBehavior.h"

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
