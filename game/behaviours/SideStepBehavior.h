#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "game/cabin/Seat.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
}

// What a person's last glide onto its seat was worked out from and left, so that a glide
// over (the person sits where it ends) is not worked out again while none of it changed:
// people wait so in every row of the cabin, frame after frame.
struct SeatGlide {
    engine::Handle<engine::GameObject> place, parent;
    std::uint32_t placeStamp = 0, parentStamp = 0;  // taken with both fresh
    float time = -1.0f;
    engine::Vector3 start, local;
    engine::Quaternion startRotation, localRotation;
};

// "SideStep": one seat sideways in the row, toward `target` ("Right"; anything else is
// left), once that seat has been free for a moment. Near the player it is the side-step
// animation; far away a direct one-second move.
class SideStepBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them, but for those a person waiting in its row
    // reads every frame, first.
    static constexpr float sideStepDuration = 1.0f;
    bool completeAfterMoving = false;
    bool useAnimation = true;
    bool animationRequested = false;
    float movementDelay = 0.0f;
    float timeSinceFree = 0.0f;
    float movementTime = -1.0f;
    float adjustmentTime = 0.0f;
    float adjustmentMultiplier = 5.0f;
    engine::Handle<Person> person;
    engine::Handle<engine::Animator> myAnimator;
    engine::Vector3 startPosition;
    engine::Quaternion startRotation;
    SeatGlide glide_;
    engine::Handle<engine::GameObject> nextSeatTransform;
    engine::Handle<engine::CapsuleCollider> myCapsuleCollider;
    float originalRadius = 0.0f;

protected:
    void Start() override;
    void Update() override;

private:
    std::string_view SideStepState() const { return target == "Right" ? "SideStepRight" : "SideStepLeft"; }
    void ChooseNextSeatOrComplete();
    engine::Routine StartAnimation(SeatRef seat);
    void AdjustPositionAndRotationOnSeat();
    void SetIdleVariant();
};

// The waiting pose of the seat-row steps: the person glides from where it stood at the
// start onto its current seat, `perSecond` of the way each second.
void GlideOntoSeat(Person& person, engine::Vector3 startPosition, engine::Quaternion startRotation,
                   float& adjustmentTime, float perSecond, SeatGlide& last);
