#pragma once
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
}
class Passenger;

// The speed ramp of the walkers outside: speed := min(max(speed, m) + r * dt, M).
struct SpeedRamp {
    float minimum, rate, maximum;
    float Next(float speed, float dt) const;
};

// One frame of the walks outside by root motion: culling, the speed ramp (capped at 1 m/s
// within 0.75 m of the goal), facing `lookAt`, then forward: by animation while the animator
// is on, by speed times the frame time otherwise. Returns the new speed.
float WalkOutside(engine::GameObject& self, engine::Animator* animator, QuorvinLocomotion* locomotion,
                  const engine::GameObject* user, engine::Vector3 goal, engine::Vector3 lookAt, const SpeedRamp& ramp,
                  float speed);

// "MoveToSafePlaceOnLand": walks away from the aircraft with physics (gravity, a solid
// collider) to a random point of the nearest safe area under "SafePlacesOnLand".
class MoveToSafePlaceOnLandBehavior : public QuorvinBehavior {
public:
    static constexpr SpeedRamp kRamp{1.6f, 1.5f, 4.0f};
    static constexpr SpeedRamp kLuggageRamp{0.5f, 0.5f, 1.8f};

    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    engine::Handle<engine::Animator> animator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> user;
    engine::Handle<Passenger> myPassenger;
    engine::Vector3 destinationPosition;
    float speed = 0.0f;

    // The area the person walks to: the nearest child of "SafePlacesOnLand" (the earlier on
    // a tie), null when there is none.
    static engine::GameObject* NearestSafeArea(engine::Vector3 from);

protected:
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    // Collider a trigger again and the body kinematic without gravity.
    void StopPhysics();
};

// "DesperatelyLookAtPlane": turns towards the aircraft and shows despair; done when the
// despair has played, after 7 s at the latest.
class DesperatelyLookAtPlaneBehavior : public QuorvinBehavior {
public:
    static constexpr float kMaxSeconds = 7.0f;

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<engine::GameObject> plane;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<Person> myPerson;
    std::string animationName = "Desperate";
    float timeElapsed = 0.0f;

protected:
    void Start() override;
    void Update() override;
};
