#pragma once
#include "game/behaviours/StandingBehavior.h"

// "Wait": stands still; with a guard it completes once the guard holds, without one it runs
// until replaced. After its first second it switches the animator off far from the player.
class WaitBehavior : public StandingBehavior {
protected:
    void Update() override;
};
