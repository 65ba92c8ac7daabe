#pragma once
#include <memory>

#include "engine/core/Object.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

// Base of the behaviours that keep a person standing on its spot (waiting, the crew's and
// the passengers' poses at an exit): the animator, a locomotion that holds the body still
// during the first second, the player to measure against and the time since the start.
class StandingBehavior : public QuorvinBehavior {
public:
    // Fields in the order the game knows them.
    engine::Handle<engine::Animator> animator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> user;
    float timeFromStart = 0.0f;

protected:
    // Not done yet, the animator switched on, the player found, the clock at 0.
    void Start() override;
};
