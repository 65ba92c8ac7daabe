#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/SideStepBehavior.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
class NavMeshObstacle;
}  // namespace engine
class UserControls;
class UserPassenger;

// "StepOnAisle": from the aisle-side seat into the aisle, once the aisle cell beside the
// seat is unlocked and nobody stands there ("Backward": facing the rear). While stepping
// the person holds that cell's lock and a "StepCube" marker that stops aisle walkers.
class StepOnAisleBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them, but for those a person waiting in its row
    // reads every frame, first, with what the private part keeps for the same wait.
    bool completeAfterMoving = false;
    bool freeAisleLock = false;
    bool isStartingToMove = false;
    int directionMultiplier = 1;
    engine::Handle<Person> person;
    engine::Handle<engine::Animator> myAnimator;
    float adjustmentTime = 0.0f;
    engine::Vector3 startPosition;
    engine::Quaternion startRotation;
    std::string_view debugString;  // why it last stayed seated, for the debugger: set every frame

private:
    // The person as the player's passenger, if it is one: asked every frame.
    engine::Handle<UserPassenger> userPassenger_;
    // Of the layers the rays look at; the names are looked up once rather than per ray.
    std::uint32_t peopleMask_ = 0;
    // The world's physics, found once: the service lookup hashes a type name.
    engine::PhysicsWorld* physics_ = nullptr;
    // animationName, as Start set it.
    StateName stepping_;
    // The rays' sideways direction and the rotation it was worked out from.
    struct Sideways {
        bool known = false;
        engine::Quaternion facing;
        engine::Vector3 side;
    } sideways_;
    // Who the rays met last: while the person stays put and that one stands as it did, the
    // answer holds without casting (a row waits for a jammed aisle, asking every frame).
    struct Blocker {
        engine::Vector3 origin, along, side;
        int ray = 0;
        engine::PhysicsWorld::ColliderMark mark;
    } blocker_;
    SeatGlide glide_;

public:
    std::string direction;
    std::string animationName;
    engine::Handle<engine::NavMeshObstacle> navMeshObstacle;
    engine::Handle<engine::GameObject> myCube;
    engine::Handle<UserControls> myUserControls;
    float warnTimer = 0.0f;
    static constexpr float warnMaxTime = 0.5f;

    // Length of the sideways rays that look for somebody standing in the way.
    static constexpr float kRayLength = 0.65f;

    // The layers of every "StepCube" marker made so far, in any world: a query for the
    // markers needs no other (with the template's own, which they copy).
    static std::uint32_t CubeLayers() { return cubeLayers_; }

protected:
    void Start() override;
    void Update() override;

private:
    // Somebody stands where the step would go (four rays along the row, toward the aisle).
    bool BlockedByRay();
    void StartMoving();
    engine::Routine StartAnimation();
    void AdjustPositionAndRotationOnSeat();
    void SetIdleVariant();
    void WarnPersonNearbyAboutUnusableExits();
    void GiveBackStep();

    static inline std::uint32_t cubeLayers_ = 0;
};
