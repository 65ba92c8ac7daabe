#pragma once
#include <string>

#include "engine/animation/AnimatorHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/behaviours/VestInflation.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
class AudioSource;
class SkinnedMeshRenderer;
}  // namespace engine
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

// "InflateAndExitFLDoorOnRaft": the passage with a combined animation that also inflates the
// worn life vest (its sound, the vest swelling along the gesture). A person whose animation
// never comes once it holds the door (no way into the state from where it stands, the
// animator switched off) gives the door back after a time limit and is done, so one stuck
// person cannot hold the door for everybody behind it. Ended at any point, the vest counts
// as inflated.
class InflateAndExitFLDoorOnRaftBehavior : public ExitFLDoorOnRaftBehavior, public VestInflation {
public:
    static constexpr float kStateTimeLimit = 4.0f;  // seconds from the trigger to the state

    void SafelyDestroy() override;

    // Seconds since the trigger while the combined state has not been reached.
    float waitedForState = 0.0f;

protected:
    void Start() override;
    void Update() override;

private:
    // The vest inflated, the sound given back, the player unlocked and the door free.
    void Inflated();
};

// "InflateAndExitFLDoorOnWings": the same passage onto the wing.
class InflateAndExitFLDoorOnWingsBehavior : public InflateAndExitFLDoorOnRaftBehavior {};
