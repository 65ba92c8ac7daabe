#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/animation/AnimatorHooks.h"
#include "engine/core/Math.h"
#include "engine/navigation/NavMeshPath.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
class Collider;
class NavMeshAgent;
class NavMeshObstacle;
}  // namespace engine
class CrewMember;
class Passenger;
class UserPassenger;

// "MoveOnAisle": walks the aisles on the navigation mesh to the "AislePlace" of the exit
// named by `target`. Every half second or so (less often far from the player) a sphere
// check ahead decides whether to stand and wait: behind somebody walking the same way, a
// person standing in the aisle, the player, a crew member holding the exit, or a person
// stepping out of a row. People meeting head-on squeeze past instead.
class MoveOnAisleBehavior : public QuorvinBehavior, public engine::AnimatorMoveHandler {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them, but for those the walk's step reads every
    // frame, first: with the completion flag before them they fill four cache lines
    // instead of spreading over twice as many.
    bool stopped = false;
    bool shouldReduceRadius = false;
    bool pathToApply = false;
    float detectCollisionTime = std::numeric_limits<float>::max();
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> currentDestination;
    engine::Handle<engine::NavMeshAgent> agent;
    engine::Handle<engine::Animator> myAnimator;
    engine::Vector3 desiredVelocity;
    engine::Handle<engine::GameObject> user;
    engine::Handle<Person> myPerson;

private:
    // The last angle worked out, and from where, facing which way, toward what.
    struct AngleAsked {
        bool known = false;
        engine::Vector3 from;
        engine::Quaternion facing;
        engine::Vector3 goal;
        float angle = 0.0f;
    };
    mutable AngleAsked angleAsked_;

public:
    engine::Handle<Passenger> myPassenger;
    float movingSphereSize = 0.25f;
    float stoppedSphereSize = 0.4f;
    engine::Handle<engine::NavMeshObstacle> obstacle;
    bool hitByUser = false;
    std::vector<engine::Handle<Passenger>> collidedPassengers;
    std::vector<engine::Handle<CrewMember>> collidedCrewMembers;
    std::vector<engine::Handle<engine::GameObject>> collidedStepCubes;
    engine::Handle<engine::GameObject> targetDestination;
    engine::NavMeshPath path;
    std::vector<engine::Handle<engine::Collider>> collidedObjects;

    // An agent radius never goes below this, however long a squeeze lasts.
    static constexpr float kMinimumRadius = 0.02f;

    void DetectCollisions();
    bool AgentDone() const;
    bool AgentStopping() const;
    bool IsStoppedByUser();
    bool IsStoppedByOtherPassenger();
    bool IsStoppedByCrewMember();
    bool IsStoppedByStepCube();
    bool IsStoppedByPerson(Person& other);
    static bool IsPersonOnMyWay(const MoveOnAisleBehavior& walker, const Person& other);

protected:
    struct SpeedProfile {
        float minimum, acceleration, maximum;
    };

    void Start() override;
    void Update() override;
    void OnAnimatorMove(engine::Animator& animator) override;

    virtual SpeedProfile Profile() const;
    virtual void OnArrival(engine::Animator& animator);
    // The steps both walks share, in their order of the frame.
    bool TakeDestination();  // true when this frame's work is done
    bool ApplyPath();
    bool Arrive();
    void TickCollisionCheck(float playerDistance);
    void Squeeze(float step, float floor);
    void StandStill(bool turnOnlyAboveThirty);
    void Walk();
    // The body turned about the vertical by the limited random rate toward c degrees.
    void LimitedTurn(float c);
    float AngleToDestination() const;
    float PlayerDistance() const;
    void ShrinkRadius(float by);
    void EndWalk();

private:
    // The first component of each person kind on an object.
    struct PersonKinds {
        UserPassenger* user = nullptr;
        Passenger* passenger = nullptr;
        CrewMember* crew = nullptr;
    };
    PersonKinds KindsOn(engine::GameObject& go);
    // The kinds of the objects the checks met last: a queue meets the same people check
    // after check, and telling them apart walks a dozen components each. An entry holds
    // while its object lives with the same components; so do the obstacle and walk of a
    // person asked whether it stops this one, found at the first such ask.
    struct KindsMet {
        const engine::GameObject* at = nullptr;
        engine::Handle<engine::GameObject> object;
        std::uint64_t components = 0;
        PersonKinds kinds;
        bool bodyKnown = false;
        engine::NavMeshObstacle* obstacle = nullptr;
        MoveOnAisleBehavior* walk = nullptr;
    };
    KindsMet& Met(engine::GameObject& go);
    // A check meets the cabin's seats and walls besides the people: room for all of them.
    std::array<KindsMet, 16> kindsMet_;
    std::size_t nextKindsMet_ = 0;
};

// "MoveOnAisleBentDown": the crouched walk in smoke, upright for the last metre.
class MoveOnAisleBentDownBehavior : public MoveOnAisleBehavior {
public:
    void SafelyDestroy() override;

protected:
    void Update() override;
    void LateUpdate() override;
    SpeedProfile Profile() const override;
    void OnArrival(engine::Animator& animator) override;
};
