#pragma once
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/StandingBehavior.h"

namespace engine {
class Animator;
}

// "BlockExit": a crew member stands in front of an exit that must not be used, facing away
// from it, widened as an obstacle; ends when its condition holds. In generated missions it
// also calls out and tells the people around it which exits are unusable.
class BlockExitBehavior : public QuorvinBehavior {
public:
    static constexpr float adviceDistance = 1.0f;  // m

    // Fields in the order the game knows them.
    engine::Handle<engine::Animator> personAnimator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> user;
    float timeFromStart = 0.0f;
    engine::Handle<engine::NavMeshObstacle> obstacle;
    engine::Handle<engine::CapsuleCollider> capsule;
    engine::Handle<engine::AudioSource> myAudioSource;
    engine::Quaternion initialRotation;
    engine::Quaternion targetRotation;
    float originalCapsuleRadius = 0.0f;
    std::string currentClipPath;
    engine::Handle<Person> myPerson;

    // The level scripts' voice: may be called every frame; a new path or loop flag starts
    // the clip (and its subtitle) from the beginning, an empty path lets it end and forgets it.
    void PlayClip(const std::string& clipPath, bool loop, const std::string& mySubtitle);
    // The same on the crew member's running "BlockExit"; nothing when it runs none (the
    // level scripts call it on their cues whatever the crew member does). Whether it runs one.
    static bool PlayClip(Person* crew, const std::string& clipPath, bool loop, const std::string& mySubtitle);
    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;
};

// "StandBack": stands beside an exit, out of the flow's way; ends when its condition holds.
class StandBackBehavior : public StandingBehavior {
public:
    engine::Handle<engine::NavMeshObstacle> obstacle;
    engine::Handle<engine::CapsuleCollider> capsule;
    engine::Quaternion initialRotation;
    engine::Quaternion targetRotation;
    float originalCapsuleRadius = 0.0f;

    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;
};

// What the boarding gestures share: in place, slim, looking at the player; the first second
// holds the pose, afterwards the animator is culled. Never complete.
class BoardingGestureBehavior : public StandingBehavior {
public:
    engine::Handle<engine::NavMeshObstacle> obstacle;
    engine::Handle<engine::CapsuleCollider> capsule;
    float originalCapsuleRadius = 0.0f;
    engine::Handle<Person> myPerson;

    void SafelyDestroy() override;

protected:
    explicit BoardingGestureBehavior(const char* pose) : pose_(pose) {}
    void Start() override;
    void Update() override;

private:
    const char* pose_;
};

// "ShowSeat": points the way and looks at the player (boarding).
class ShowSeatBehavior : public BoardingGestureBehavior {
public:
    ShowSeatBehavior() : BoardingGestureBehavior("Point_Still") {}
};

// "WelcomeOnBoard": waves and greets the player once when he comes close.
class WelcomeOnBoardBehavior : public BoardingGestureBehavior {
public:
    WelcomeOnBoardBehavior() : BoardingGestureBehavior("GoRightSlow") {}

    engine::Handle<engine::AudioSource> myAudioSource;
    bool played = false;

    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;
};

// "ManageFlowOnExit": takes the exit's crew place and waves the passengers out, calling the
// flow commands while the player is near. Never completes.
class ManageFlowOnExitBehavior : public QuorvinBehavior {
public:
    engine::Handle<engine::Animator> personAnimator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> user;
    float timeFromStart = 0.0f;
    engine::Handle<engine::GameObject> initialTransform;
    engine::Handle<engine::GameObject> crewPlaceTransform;
    engine::Handle<engine::AudioSource> myAudioSource;
    engine::Handle<Person> myPerson;

    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;
    // The first second: glides onto the crew place. False once it is there.
    bool MoveToCrewPlace();
    // The common part of the start step.
    void TakePlace();
};

// "DunmereManageFlowOnExit": takes the exit's crew place and repeats whatever cue the level
// script hands it, its subtitle with every repetition; the script plays the poses.
class DunmereManageFlowOnExitBehavior : public ManageFlowOnExitBehavior {
public:
    std::string mySubtitle;

    // An empty path lets the cue that plays end and not come again; otherwise the cue
    // starts as soon as the voice is idle and repeats.
    void PlayClip(const std::string& clipPath, const std::string& subtitle);
    // The same on the crew member's running flow behaviour; nothing when it runs none.
    // Whether it runs one.
    static bool PlayClip(Person* crew, const std::string& clipPath, const std::string& subtitle);
    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;

private:
    // The cue is repeated by starting it again when it ends (the source's own loop stays
    // off, as a looping voice would never end and its subtitle would not come back).
    bool repeat_ = false;
};
