/*
 * Takes a passenger from the aisle into the aisle-side seat on the side named by target. Update
 * calls ChooseSeat until there is a destinationSeat, waits for it to be free, assigns it and
 * starts the coroutine StartStep, which lines up the player and triggers the animation. While that
 * state plays, Update blends the local pose to zero, and it completes once the animator has
 * settled. isStartingToMove stops Update from starting a second step while the coroutine waits,
 * and completeAfterMoving tells a finished step from one not yet begun.
 */
#include "game/behaviours/StepOnSeatBlockBehavior.h"

#include <algorithm>
#include <limits>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/cabin/Aisle.h"
#include "game/common/Utils.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(StepOnSeatBlockBehavior);

void StepOnSeatBlockBehavior::Start() {
    completed = completeAfterMoving = isStartingToMove = false;
    // For a person that is not a Passenger the handle stays empty, and Update then does nothing.
    passenger = dynamic_cast<Passenger*>(OwnerPerson());
    isPlayer_ = dynamic_cast<UserPassenger*>(passenger.get()) != nullptr;
    myTransform = &gameObject();
    myUserControls = EnabledPlayerControls(passenger.get());
    if (UserControls* c = myUserControls.get()) c->DisableInteraction(false);
    myAnimator = AnimatorOn(gameObject());
}

void StepOnSeatBlockBehavior::ChooseSeat() {
    Passenger* p = passenger.get();
    Aisle* zone = nullptr;
    Aisle* wide = nullptr;
    for (auto& h : p->currentAisles) {
        Aisle* z = h.get();
        if (!z) continue;
        // The first zone that names one aisle wins at once; a full-width zone is kept only as a
        // fallback.
        if (z->aislePosition != Aisle::AislePosition::FullWidth) {
            zone = z;
            break;
        }
        if (!wide) wide = z;
    }
    // With no zone destinationSeat stays empty, so Update tries again on the next frame.
    if (!zone && !wide) return;
    myAisle = zone ? zone : wide;
    float aisleX = 0.0f;
    if (zone) {
        destinationSeat = p->GetSeatOnAisleOnSide(target, zone->aislePosition);
        aisleX = zone->transform().position().x;
    } else {
        // A zone across the cabin (the door rows) tells no aisle: the passenger stands in
        // the one whose seat on that side is nearest.
        float best = std::numeric_limits<float>::max();
        for (Aisle::AislePosition position :
             {Aisle::AislePosition::Center, Aisle::AislePosition::Left, Aisle::AislePosition::Right}) {
            SeatRef seat = p->GetSeatOnAisleOnSide(target, position);
            engine::GameObject* place = seat ? seat->gameObject.get() : nullptr;
            if (!place) continue;
            float d = Utils::FloorDistance(place->transform().position(), transform().position());
            // At equal distances the earlier position in the list stays, so the centre aisle goes
            // first.
            if (d < best) {
                best = d;
                destinationSeat = seat;
            }
        }
        aisleX = transform().position().x;
    }
    if (!destinationSeat) return;
    bool front = p->IsFacedTowardsFront();
    // Target "Left" while facing the front gives "StepOnLeftSeatBlockFrontFacing". Update and
    // StartStep both wait for this name, so it must match the animator's state exactly.
    animationName = "StepOn" + target + (front ? "SeatBlockFrontFacing" : "SeatBlockBackFacing");
    engine::GameObject* place = destinationSeat->gameObject.get();
    if (!isPlayer_ || !place) return;
    // The player first lines up in the aisle beside the seat, facing along the cabin.
    engine::Vector3 seat = place->transform().position();
    engine::Vector3 ahead = CabinFront(seat);
    // The aisle gives x, the seat gives z and the player keeps its height: aisle x 0.5, seat z 12
    // and height 0 make (0.5, 0, 12). Facing the rear, the start lies 0.5 further toward the
    // front.
    targetStartPosition = engine::Vector3(aisleX, transform().position().y, seat.z);
    if (!front) targetStartPosition = targetStartPosition + ahead * 0.5f;
    targetStartRotation = engine::Quaternion::LookRotation(front ? ahead : ahead * -1.0f);
}

void StepOnSeatBlockBehavior::Update() {
    Passenger* p = passenger.get();
    engine::Animator* a = myAnimator.get();
    if (!p || !a) return;
    if (!destinationSeat) {
        ChooseSeat();
        return;
    }
    // Tested before isStartingToMove because the coroutine looks only every half second and may
    // notice the state late; the blend has to follow the animation from its first frame.
    if (InState(*a, animationName)) {
        // normalizedTime can pass 1 when a state runs on, so it is capped to hold the person at
        // the seat's origin.
        float t = std::min(1.0f, a->GetCurrentAnimatorStateInfo(0).normalizedTime);
        transform().SetLocalPosition(engine::Vector3::Lerp(startPos, engine::Vector3::zero(), t));
        transform().SetLocalRotation(engine::Quaternion::Slerp(startRot, engine::Quaternion::identity(), t));
        return;
    }
    if (isStartingToMove || !Settled(*a)) return;
    if (completeAfterMoving) {
        if (UserControls* c = myUserControls.get()) {
            if (engine::GameObject* place = destinationSeat->gameObject.get())
                transform().SetPositionAndRotation(place->transform().position(), place->transform().rotation());
            c->EnableInteraction();
        }
        completed = true;
        return;
    }
    if (!destinationSeat->free) return;
    p->AssignSeat(destinationSeat);
    // Read after AssignSeat, so that the start pose is relative to the same parent as the zero
    // pose it is blended to.
    startPos = transform().localPosition();
    startRot = transform().localRotation();
    StartCoroutine(StartStep());
}

engine::Routine StepOnSeatBlockBehavior::StartStep() {
    isStartingToMove = true;
    if (isPlayer_) {
        engine::Vector3 fromPosition = transform().position();
        engine::Quaternion fromRotation = transform().rotation();
        float t = 0.0f;
        while (engine::Vector3::Distance(transform().position(), targetStartPosition) > 0.1f ||
               engine::Quaternion::Angle(transform().rotation(), targetStartRotation) > 5.0f) {
            t += engine::Time::deltaTime();
            // The line-up takes about half a second at most: t of 0.25 gives f of 0.5, and from
            // 0.5 on f stays at 1. It ends sooner once the player is within 0.1 and 5 degrees of
            // the target.
            float f = engine::Mathf::SmoothStep(0.0f, 1.0f, 2.0f * t);
            transform().SetPositionAndRotation(engine::Vector3::Lerp(fromPosition, targetStartPosition, f),
                                               engine::Quaternion::Slerp(fromRotation, targetStartRotation, f));
            co_await engine::NextFrame();
        }
    }
    engine::Animator* a = myAnimator.get();
    while (!InState(*a, "Locomotion.Idle")) co_await engine::WaitForSeconds(0.5f);
    // The facing is read only after the line-up, which may have turned the player.
    a->SetBool("Backwards", !passenger->IsFacedTowardsFront());
    a->SetBool("OnSeatBlock", true);
    a->SetTrigger("SideStep" + target);
    while (!InState(*a, animationName)) co_await engine::WaitForSeconds(0.5f);
    isStartingToMove = false;
    completeAfterMoving = true;
}

void StepOnSeatBlockBehavior::SafelyDestroy() {
    if (!completed) {
        if (UserControls* c = myUserControls.get()) c->EnableInteraction();
        Passenger* p = passenger.get();
        // The seat is assigned before the step plays, so a step cut short still ends at its seat,
        // except in row 0. Controls are given back here only if Update has not completed and done
        // so already.
        if (p && p->currentSeat && p->currentSeat->row != 0)
            if (engine::GameObject* place = p->currentSeat->gameObject.get())
                transform().SetPosition(place->transform().position());
    }
    QuorvinBehavior::SafelyDestroy();
}
