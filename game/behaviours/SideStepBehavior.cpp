/*
 * Moves a person one seat sideways in its row, and holds the glide that settles a waiting person
 * onto its current seat. Update returns while a step is running and otherwise calls
 * ChooseNextSeatOrComplete, which waits for the neighbouring seat, starts the step and, on a later
 * call, completes. With the animation, the coroutine StartAnimation fires the trigger and assigns
 * the seat; without it, Update moves the body itself by movementTime. Start narrows the capsule,
 * and both completion and SafelyDestroy give it its radius back.
 */
#include "game/behaviours/SideStepBehavior.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/common/Utils.h"
#include "game/runtime/Person.h"

CABINDRILL_BEHAVIOR(SideStepBehavior);

void GlideOntoSeat(Person& person, engine::Vector3 startPosition, engine::Quaternion startRotation,
                   float& adjustmentTime, float perSecond, SeatGlide& last) {
    engine::GameObject* place = person.currentSeat ? person.currentSeat->gameObject.get() : nullptr;
    if (!place) return;
    // The caller keeps this fraction between frames. With perSecond at 5, a frame of 0.02 s adds
    // 0.1, so the whole glide takes about 0.2 s.
    adjustmentTime = std::min(1.0f, adjustmentTime + engine::Time::deltaTime() * perSecond);
    engine::Transform& body = person.transform();
    const engine::Transform& seat = place->transform();
    engine::GameObject* parent = body.parent() ? &body.parent()->gameObject() : nullptr;
    // The same time, ends and parent give the same local pose, which the person then still
    // holds: writing it again would change nothing. A stamp taken fresh moves with any change.
    if (engine::SameBits(adjustmentTime, last.time) && last.place.get() == place && seat.worldStamp() == last.placeStamp &&
        last.parent.get() == parent && (!parent || parent->transform().worldStamp() == last.parentStamp) &&
        engine::SameBits(startPosition, last.start) && engine::SameBits(startRotation, last.startRotation) &&
        engine::SameBits(body.localPosition(), last.local) && engine::SameBits(body.localRotation(), last.localRotation))
        return;
    // The blend runs from the fixed start pose rather than the current one, so it stays even and
    // follows a seat that moves; at 1 the person is exactly on the seat.
    body.SetPositionAndRotation(engine::Vector3::Lerp(startPosition, seat.position(), adjustmentTime),
                                engine::Quaternion::Slerp(startRotation, seat.rotation(), adjustmentTime));
    // The seat was read above and the parent by the rotation's write: both are fresh.
    last = {place,          parent, seat.worldStamp(), parent ? parent->transform().worldStamp() : 0u,
            adjustmentTime, startPosition, body.localPosition(), startRotation, body.localRotation()};
}

void SideStepBehavior::Start() {
    completed = completeAfterMoving = animationRequested = false;
    person = OwnerPerson();
    myAnimator = gameObject().GetComponent<engine::Animator>();
    movementDelay = engine::Random::Range(0.05f, 0.1f);
    // The cap decides for the whole range of delays: 0.1 would give 10 and 0.05 would give 20, so
    // the multiplier is 5.
    adjustmentMultiplier = std::min(5.0f, 1.0f / movementDelay);
    timeSinceFree = 0.0f;
    engine::GameObject* user = world().FindWithTag("Player");
    // Decided once for the whole behaviour: a person that starts far away keeps the direct move
    // even if the player comes near. Without a player the animation is used.
    useAnimation = !user || Utils::FloorDistance(user->transform().position(), transform().position()) <= NoAnimDistance();
    if (engine::Animator* a = myAnimator.get()) a->SetEnabled(useAnimation);
    // Below zero means that no direct move is running, which is what Update tests.
    movementTime = -1.0f;
    startPosition = transform().position();
    startRotation = transform().rotation();
    adjustmentTime = 0.0f;
    myCapsuleCollider = gameObject().GetComponent<engine::CapsuleCollider>();
    if (engine::CapsuleCollider* c = myCapsuleCollider.get()) {
        originalRadius = c->radius;
        c->radius = 0.1f;
    }
}

void SideStepBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    if (useAnimation && a) {
        // animationRequested covers the frames between the request and the trigger, when the
        // animator may look settled. Without it each of them would start another coroutine.
        if (InState(*a, SideStepState()) || !Settled(*a) || animationRequested) return;
    } else if (movementTime >= 0.0f) {
        movementTime -= engine::Time::deltaTime();
        // movementTime counts down from 1, so with 0.75 s left f is 0.25. The last frame may take
        // it below zero, where f is held at 1; the next Update then falls through to completion.
        float f = std::min(1.0f, 1.0f - movementTime);
        if (engine::GameObject* next = nextSeatTransform.get())
            transform().SetPositionAndRotation(engine::Vector3::Lerp(startPosition, next->transform().position(), f),
                                               engine::Quaternion::Slerp(startRotation, next->transform().rotation(), f));
        return;
    }
    ChooseNextSeatOrComplete();
}

void SideStepBehavior::ChooseNextSeatOrComplete() {
    Person* p = person.get();
    if (!p) return;
    if (completeAfterMoving) {
        if (engine::CapsuleCollider* c = myCapsuleCollider.get()) c->radius = originalRadius;
        completed = true;
        return;
    }
    SeatRef seat = target == "Right" ? p->GetSeatOnRight() : p->GetSeatOnLeft();
    if (!seat) return;
    engine::Animator* a = myAnimator.get();
    if (seat->free) {
        timeSinceFree += engine::Time::deltaTime();
        if (timeSinceFree < movementDelay) {
            AdjustPositionAndRotationOnSeat();
            return;
        }
        if (useAnimation && a) {
            a->SetInteger("IdleVariant", 0);
            animationRequested = true;
            StartCoroutine(StartAnimation(seat));
        } else {
            movementTime = sideStepDuration;
            // The glide may have moved the person since Start, so the direct move begins from
            // where it is now. completeAfterMoving can be set already, because Update does not
            // come back here until the move has run out.
            startPosition = transform().position();
            completeAfterMoving = true;
            p->AssignSeat(seat);
            nextSeatTransform = seat->gameObject;
        }
        return;
    }
    if (useAnimation && a) SetIdleVariant();
    AdjustPositionAndRotationOnSeat();
    // The wanted seat is taken, so whoever sits under its object is told which exits this person
    // knows to be unusable.
    if (Person::InGeneratedMission() && !p->unusableExits.empty())
        if (engine::GameObject* place = seat->gameObject.get())
            if (Person* neighbour = place->GetComponentInChildren<Person>()) neighbour->ListenUnusableExits(p->unusableExits);
}

engine::Routine SideStepBehavior::StartAnimation(SeatRef seat) {
    engine::Animator* a = myAnimator.get();
    while (!InState(*a, "IdleOnSeatBlockStill")) {
        // A seated person stands up first rather than waiting for a pose it never reaches.
        if (a->GetBool("Seated")) {
            a->SetBool("Seated", false);
            if (Person* p = person.get()) p->isSeated = false;
        }
        co_await engine::NextFrame();
    }
    // There is no wait between the trigger and the end of the coroutine, so Update never sees the
    // request dropped without completeAfterMoving set.
    a->SetTrigger(SideStepState());
    completeAfterMoving = true;
    animationRequested = false;
    if (Person* p = person.get()) p->AssignSeat(seat);
}

void SideStepBehavior::AdjustPositionAndRotationOnSeat() {
    if (Person* p = person.get()) GlideOntoSeat(*p, startPosition, startRotation, adjustmentTime, adjustmentMultiplier, glide_);
}

void SideStepBehavior::SetIdleVariant() {
    int r = engine::Random::Range(0, 100);
    // A draw of 15 gives variant 1, 35 gives 2, 59 gives 3, and 60 or more gives -1. This is drawn
    // anew on each waiting frame that gets here.
    myAnimator->SetInteger(kIdleVariantId, r < 20 ? 1 : r < 40 ? 2 : r < 60 ? 3 : -1);
}

void SideStepBehavior::SafelyDestroy() {
    // After a normal completion this writes the same radius again, so it needs no check of
    // completed.
    if (engine::CapsuleCollider* c = myCapsuleCollider.get()) c->radius = originalRadius;
    if (engine::Animator* a = myAnimator.get(); a && useAnimation) a->SetInteger("IdleVariant", 0);
    QuorvinBehavior::SafelyDestroy();
}
