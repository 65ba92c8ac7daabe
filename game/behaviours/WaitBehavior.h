#pragma once
#include <memory>

#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
}

// "Wait": stands still; with a guard it completes once the guard holds, without one it runs
// until replaced. After its first second it switches the animator off far from the player.
class WaitBehavior : public QuorvinBehavior {
public:
    engine::Handle<engine::Animator> animator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> user;
    float timeFromStart = 0.0f;

protected:
    void Start() override;
    void Update() override;
};
