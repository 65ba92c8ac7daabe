#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "game/cabin/Seat.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/QuorvinLocomotion.h"

namespace engine {
class Animator;
class LODGroup;
}  // namespace engine

// What the idle and knocked-out states share: they keep a person in place, settle a seated
// person onto its seat during their first second, never complete, and run again through
// that settling when the model comes back into view.
class IdleStateBehavior : public QuorvinBehavior, public engine::VisibilityListener {
public:
    // "IdleVariant" back to 0 while the animator is on, then the base.
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    engine::Handle<engine::Animator> myAnimator;
    std::unique_ptr<QuorvinLocomotion> locomotion;
    engine::Handle<engine::GameObject> user;
    float timeFromStart = 0.0f;
    engine::Handle<Person> person;
    engine::Vector3 startPosition;
    engine::Quaternion startRotation;
    SeatRef currentSeat;
    bool isChild = false;
    engine::Handle<engine::GameObject> myTransform;

protected:
    explicit IdleStateBehavior(float timeWhenVisible) : timeWhenVisible_(timeWhenVisible) {}

    void Start() override;
    // The member's own part of the start step.
    virtual void Enter() {}
    void OnBecameVisible() override;

    // The seat the person settles on: only a seat with a row number, and only while the
    // person still has it (moved off it, by a rewind say, it is not pulled back).
    bool Settles() const;
    engine::Vector3 SettleTarget() const;
    // Local placement from the start towards the seat by the time so far (at most 1).
    void SettleOnSeat();
    // Straight onto the seat when it has drifted (any axis, or only along the cabin).
    void SnapToSeat(bool alongCabinOnly);
    // The first hundredth of each quarter second.
    bool QuarterSecondGate() const;
    // Advances the time; during the first second keeps still (and settles onto the seat
    // when asked) and answers true.
    bool Settling(bool ontoSeat);
    float DistanceToPlayer() const;
    bool childTest_ = true;

private:
    float timeWhenVisible_;
};

// The knocked-out members: they also hide their detail levels far from the player.
class KnockedOutBehavior : public IdleStateBehavior {
public:
    engine::Handle<engine::LODGroup> myLODGroup;

protected:
    explicit KnockedOutBehavior(float timeWhenVisible) : IdleStateBehavior(timeWhenVisible) {}
    void Start() override;
    // Beyond half of noAnimDistance from the player.
    bool BeyondHalfRange() const;
    void SetGroup(bool on, bool renderersToo);
    // The settling of the lying states, whose time runs only while they settle.
    void SettleLying();
    // The states whose time always runs: settling, then every quarter second the culling at
    // half range (hiding the detail levels' renderers too when asked) and the snap.
    void LyingStep(bool settleOntoSeat, bool hideRenderers, bool snap);
    // After 1.5 s the body stops colliding and blocking; freeSeat also gives the seat back.
    engine::Routine DisableColliders(bool freeSeat);
};
