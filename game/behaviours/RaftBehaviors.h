#pragma once
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/behaviours/PostExitBehaviors.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine
class Passenger;
class RaftSeat;
class Slide;
class UserControls;

// "MoveToSafePlaceOnRaft": walks from the door onto the exit's slide-raft, to its first free
// seat, without taking it; a seat taken on the way (or stood in by the player) is swapped
// for the next first free one. Done at once when the raft has no seat left for the person.
class MoveToSafePlaceOnRaftBehavior : public QuorvinBehavior {
public:
    static constexpr SpeedRamp kRamp{0.5f, 1.5f, 2.0f};
    static constexpr SpeedRamp kLuggageRamp{0.3f, 0.3f, 1.0f};
    static constexpr float kArrival = 0.1f;  // m, straight line to the seat

    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    engine::Handle<engine::Animator> animator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> user;
    engine::Handle<RaftSeat> destinationSeat;
    engine::Handle<Slide> mySlide;
    bool isUser = false;
    engine::Handle<Passenger> myPassenger;
    engine::Vector3 destinationSeatPosition;
    float speed = 0.0f;

protected:
    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;

private:
    // The first free seat for this person; false when there is none.
    bool ChooseSeat();
};

// "SeatOnRaft": takes the nearest free raft seat (for good: a raft seat is never given back),
// turns to its heading, settles on it as its child and sits down.
class SeatOnRaftBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<Slide> mySlide;
    engine::Handle<RaftSeat> mySeat;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<Person> myPerson;
    std::string animationName = "SeatOnRaft";
    engine::Handle<UserControls> myUserControls;

protected:
    void Start() override;
    void Update() override;
    // The seat the gesture is made on (null: where the person stands).
    virtual RaftSeat* PickSeat(Slide& slide);
    // The person faces the seat: onto it for the gesture.
    virtual void SettleOnSeat(RaftSeat& seat);
    // The gesture has played.
    virtual void Finish();
    virtual void Lock();
    virtual void Unlock();
};

// "TrySeatingOnRaft": the same gesture on the nearest free seat without taking it: the person
// is only moved onto the seat's place and nothing of it changes. The player is locked for it
// whether or not its controls are switched on.
class TrySeatingOnRaftBehavior : public SeatOnRaftBehavior {
protected:
    void Start() override;
    RaftSeat* PickSeat(Slide& slide) override;
    void SettleOnSeat(RaftSeat& seat) override;
    void Finish() override;
    void Lock() override;
    void Unlock() override;
};
