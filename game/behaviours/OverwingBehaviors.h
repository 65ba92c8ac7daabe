#pragma once
#include <string>

#include "engine/animation/AnimatorHooks.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/behaviours/VestInflation.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
}
class Door;
class Slide;
class UserControls;

// "OpenOverwingDoor": the person seated beside the hatch lifts it out over 5 s: a tilt in the
// first third, carried out and up in the second (it drops free after 3.125 s), then the
// person stands up; the exit is open and its wing slide is asked for (on land only when the
// hatch is on the wings).
class OpenOverwingDoorBehavior : public QuorvinBehavior, public engine::AnimatorIKHandler {
public:
    static constexpr float kTotalTime = 5.0f;
    static constexpr float kDropAfter = 3.125f;

    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    bool isMoving = false;
    bool completeAfterMoving = false;
    float movingTime = 0.0f;
    engine::Handle<engine::GameObject> doorModel;
    const float totalTime = kTotalTime;
    engine::Handle<Door> targetDoor;
    engine::Handle<Slide> targetSlide;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<UserControls> myUserControls;
    float lookAtWeight = 0.0f;
    engine::Vector3 lookAtPosition;

    // The look-at weight after a frame of `dt` at `movingTime`: up 1.1 per second to 1 until
    // 2.5 s, down 1.1 per second to 0 until 3.333 s, then 0.
    static float NextLookAtWeight(float weight, float movingTime, float dt);

protected:
    void Start() override;
    void Update() override;
    void OnAnimatorIK(engine::Animator& animator) override;

private:
    void MoveHatch(float f);
    void FinishOpening();
    // The player gets the controls back, unless the clock is stopped.
    void UnlockIfRunning();
};

// "ExitOverwingDoor": from the seat beside the open hatch the person takes the exit's token,
// aligns with its seat, climbs out onto the wing and leaves its seat; the player's passenger
// then stands at the exit's "OutsideRespawnPlace". Interrupted, it gives back the token it
// holds (one still waiting leaves the holder's token alone).
class ExitOverwingDoorBehavior : public QuorvinBehavior {
public:
    static constexpr float kAlignmentDuration = 0.2f;

    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    const float alignmentDuration = kAlignmentDuration;
    bool completeAfterMoving = false;
    bool isAligning = false;
    float alignmentTime = 0.0f;
    engine::Handle<Door> door;
    engine::Handle<engine::Animator> myAnimator;
    std::string animationName;
    engine::Handle<Person> myPerson;
    engine::Vector3 startPosition;
    engine::Quaternion startRotation;
    engine::Handle<UserControls> myUserControls;
    engine::Handle<engine::Rigidbody> myRigidbody;

    // The climb for an exit: "OverwingExitLeft" when the name holds an "L".
    static std::string ClimbFor(const std::string& exit);

protected:
    void Start() override;
    void Update() override;

    // The person's climb is over (or was cut short after it began): it is out on the wing.
    void OutOnTheWing();
    // One frame of waiting for the token and aligning with the seat; true once the climb
    // has been triggered in this frame.
    bool TakeTokenAndAlign();
    bool AnimationBusy(const std::string& state) const;
    void GiveBackToken();
    void LockUser();
    void UnlockUser();

    bool climbTriggered_ = false;

private:
    // Starts or goes on with the alignment; triggers the climb once within 0.05 m.
    void AlignAndExit();
    bool holdsDoor_ = false;
};

// "ExitOverwingDoorAndInflate": the same climb (the player is left where it ends), then the
// life vest inflated standing on the wing; the token is held until the vest is inflated.
class ExitOverwingDoorAndInflateBehavior : public ExitOverwingDoorBehavior, public VestInflation {
public:
    void SafelyDestroy() override;

    // Fields of its own, in the order the game knows them, before the vest's.
    bool inflateAfterMoving = false;
    std::string firstAnimationName;
    std::string secondAnimationName = "InflateLifeVestStanding";

protected:
    void Start() override;
    void Update() override;

private:
    void Inflated();
};
