#pragma once
#include <string>

#include "engine/animation/AnimatorHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
}
class Door;
class Slide;
class UserControls;

// "OpenFloorLevelDoor": the right hand on the handle while the door swings, then asks for
// the door's slide (none on a door on the wings when the evacuation is on water).
class OpenFloorLevelDoorBehavior : public QuorvinBehavior, public engine::AnimatorIKHandler {
public:
    // The hand phase without a door animator: 0.8 of the door's own opening time.
    static constexpr float kHandPhaseFraction = 0.8f;

    // Fields in the order the game knows them.
    bool isMoving = false;
    bool completeAfterMoving = false;
    float movingTime = 0.0f;
    engine::Handle<engine::Animator> passengerAnimator;
    engine::Handle<engine::GameObject> doorHandle;
    engine::Handle<Door> targetDoor;
    engine::Handle<Slide> targetSlide;

    // Length of the door animation the hand follows: the state being entered while a
    // transition runs, the current one otherwise, the door's opening time without one.
    float DoorAnimationLength() const;

protected:
    void Start() override;
    void Update() override;
    void OnAnimatorIK(engine::Animator& animator) override;

private:
    void BeginOpening();
    void FinishOpening();
};

// "ExitFLDoorOnRaft": turns to the door's heading, waits for the door's token, plays the
// exit animation through the open door and gives the token back. Interrupted at any point
// it gives back the token it holds; one still waiting leaves the holder's token alone, so
// nobody walks into a door someone else is passing.
class ExitFLDoorOnRaftBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    bool isRotating = true;
    engine::Handle<Door> door;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<Person> myPerson;
    std::string animationName = "ExitOnRaft";
    engine::Handle<UserControls> myUserControls;

protected:
    void Start() override;
    void Update() override;
    // The turn to the door's heading; true once the person faces it.
    bool RotateAndExit();
    // The exit animation or a turn on the spot plays, or a transition runs.
    bool AnimationBusy() const;
    // Takes the door's token when it is free.
    bool TakeDoor();
    // The player gets the controls back and the door held is free again.
    void GiveBack();
    // Triggers the exit animation; the behaviour completes once it has played.
    void StartExitAnimation();

private:
    bool holdsDoor_ = false;
};

// "ExitFLDoorOnWings": the same passage onto the wing.
class ExitFLDoorOnWingsBehavior : public ExitFLDoorOnRaftBehavior {};

// "EnterFLDoor": takes the door's token first and holds it while it turns.
class EnterFLDoorBehavior : public ExitFLDoorOnRaftBehavior {
protected:
    void Start() override;
    void Update() override;
};
