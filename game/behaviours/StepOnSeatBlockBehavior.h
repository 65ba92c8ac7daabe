#pragma once
#include <string>

#include "engine/core/Math.h"
#include "game/cabin/Seat.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
}
class Aisle;
class Passenger;
class UserControls;

// "StepOnSeatBlock": from the aisle into the aisle-side seat on the side `target` ("Left"
// or "Right") of the aisle the passenger stands in, once that seat is free.
class StepOnSeatBlockBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<Passenger> passenger;
    engine::Handle<engine::Animator> myAnimator;
    SeatRef destinationSeat;
    engine::Vector3 targetStartPosition;
    engine::Quaternion targetStartRotation;
    std::string animationName;
    engine::Handle<UserControls> myUserControls;
    engine::Handle<engine::GameObject> myTransform;
    engine::Handle<Aisle> myAisle;
    engine::Vector3 startPos;
    engine::Quaternion startRot;
    bool isStartingToMove = false;

protected:
    void Start() override;
    void Update() override;

private:
    void ChooseSeat();
    engine::Routine StartStep();
    bool isPlayer_ = false;
};
