/*
 * Brings people to the seats of a slide-raft and plays the sitting gesture there. The walk picks a
 * free seat without locking it and checks on each Update that it can still be used.
 * SeatOnRaftBehavior locks a seat through the slide, turns the person, settles it and plays the
 * gesture. TrySeatingOnRaftBehavior shares that Update and replaces the virtual steps around it,
 * so that no seat is locked and the person is not attached to one. Both find the slide by looking
 * up `target` as an object name.
 */
#include "game/behaviours/RaftBehaviors.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(MoveToSafePlaceOnRaftBehavior);
CABINDRILL_BEHAVIOR(SeatOnRaftBehavior);
CABINDRILL_BEHAVIOR(TrySeatingOnRaftBehavior);

using engine::Vector3;

namespace {

// Null both when there is no such object and when it carries no Slide, so callers need a single
// test.
Slide* ExitSlide(const std::string& exit) {
    engine::GameObject* go = engine::World::Current().Find(exit);
    return go ? go->GetComponent<Slide>() : nullptr;
}

// A seat without a scene object has no position to walk to, so it is treated like no seat at all.
engine::GameObject* PlaceOf(const RaftSeat* seat) { return seat ? seat->myGameObject.get() : nullptr; }

}  // namespace

// --- MoveToSafePlaceOnRaft

void MoveToSafePlaceOnRaftBehavior::Start() {
    user = engine::World::Current().FindWithTag("Player");
    isUser = gameObject().GetComponent<UserPassenger>() != nullptr;
    mySlide = ExitSlide(target);
    // Reads isUser and mySlide, so both must be set before this call.
    ChooseSeat();
    myPassenger = gameObject().GetComponent<Passenger>();
    animator = AnimatorOn(gameObject());
    locomotion = std::make_unique<QuorvinLocomotion>(animator.get());
}

// destinationSeat is overwritten even when nothing is found, while destinationSeatPosition then
// keeps its last value.
bool MoveToSafePlaceOnRaftBehavior::ChooseSeat() {
    Slide* slide = mySlide.get();
    RaftSeat* seat = slide ? slide->GetFirstFreeSeat(isUser) : nullptr;
    destinationSeat = seat;
    if (engine::GameObject* place = PlaceOf(seat)) destinationSeatPosition = place->transform().position();
    return PlaceOf(seat) != nullptr;
}

void MoveToSafePlaceOnRaftBehavior::Update() {
    engine::Animator* a = animator.get();
    RaftSeat* seat = destinationSeat.get();
    // The PlaceOf test comes first because it also rules out a null seat before `free` is read. A
    // seat the player occupies is lost to everybody but the player.
    bool lost = !PlaceOf(seat) || !seat->free || (seat->occupiedByUser && !isUser);
    // A new choice is made only after a loss, so a person does not change course when an earlier
    // seat becomes free. Past this block destinationSeat has a place, which is why its position
    // can be read without another test; `seat` may still be the old one.
    if (lost && !ChooseSeat()) {
        // Nowhere left to sit: the person stays where it is.
        if (a) a->SetEnabled(true);
        if (locomotion) locomotion->Stop();
        completed = true;
        return;
    }
    // The raft settles on the water while people walk onto it; follow the seat.
    destinationSeatPosition = PlaceOf(destinationSeat.get())->transform().position();
    // Height counts here, unlike in the walk on land: 0.08 m aside and 0.08 m above is about 0.113
    // m and not yet an arrival.
    if (Vector3::Distance(destinationSeatPosition, transform().position()) < kArrival) {
        if (a) a->SetEnabled(true);
        if (locomotion) locomotion->Stop();
        completed = true;
        return;
    }
    bool luggage = myPassenger && myPassenger->hasLuggage;
    // Straight at the seat, down the raft's slope too.
    speed = WalkOutside(gameObject(), a, locomotion.get(), user.get(), destinationSeatPosition, destinationSeatPosition,
                        luggage ? kLuggageRamp : kRamp, speed);
}

void MoveToSafePlaceOnRaftBehavior::OnTriggerStay(engine::Collider& other) {
    // Held up by somebody standing nearer the seat.
    auto* standing = other.gameObject().GetComponent<engine::NavMeshObstacle>();
    if (!standing || !standing->isActiveAndEnabled() || speed <= 0.0f) return;
    // Only the person farther from the seat gives way. At equal distances neither does, so two
    // people cannot both slow down for each other.
    if (Utils::FloorDistance(other.transform().position(), destinationSeatPosition) >=
        Utils::FloorDistance(transform().position(), destinationSeatPosition))
        return;
    // Works against the ramp in Update: with dt 0.02 a call takes off 0.06, and kRamp gives back
    // 0.03 in its step. The ramp's minimum still applies, so a blocked person creeps on at a low
    // speed.
    speed = std::max(0.0f, speed - 3.0f * engine::Time::deltaTime());
}

void MoveToSafePlaceOnRaftBehavior::SafelyDestroy() {
    if (engine::Animator* a = animator.get()) a->SetEnabled(true);
    if (locomotion) locomotion->Stop();
    QuorvinBehavior::SafelyDestroy();
}

// --- SeatOnRaft

void SeatOnRaftBehavior::Start() {
    completed = completeAfterMoving = false;
    mySlide = ExitSlide(target);
    // Virtual: the subclass decides here whether the seat is locked or just looked up.
    mySeat = mySlide ? PickSeat(*mySlide) : nullptr;
    myAnimator = AnimatorOn(gameObject());
    myPerson = OwnerPerson();
    // Must come before Lock, since the override in TrySeatingOnRaftBehavior works through
    // myUserControls.
    if (dynamic_cast<UserPassenger*>(myPerson.get())) myUserControls = gameObject().GetComponent<UserControls>();
    Lock();
    animationName = "SeatOnRaft";
}

RaftSeat* SeatOnRaftBehavior::PickSeat(Slide& slide) { return slide.GetAndLockCloserFreeSeat(transform().position()); }

void SeatOnRaftBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    // An animator that is switched off would not leave its state, so it is not waited for.
    if (a && a->isActiveAndEnabled() && (InState(*a, animationName) || InState(*a, "TurnOnSpot") || !Settled(*a)))
        return;
    if (completeAfterMoving) {
        Finish();
        completed = true;
        return;
    }
    if (RaftSeat* seat = mySeat.get(); seat && PlaceOf(seat)) {
        float d = Utils::FloorAngle(transform().rotation(), PlaceOf(seat)->transform().rotation());
        // Later updates return to this point until the person faces the right way. Settling and
        // the trigger then happen in the same pass that sets completeAfterMoving, so they run
        // once.
        if (TurnBy(a, transform(), d) != Turn::Facing) return;
        SettleOnSeat(*seat);
    }
    if (a) {
        a->SetFloat("Direction", 0.0f);
        a->SetTrigger(animationName);
    }
    completeAfterMoving = true;
}

void SeatOnRaftBehavior::SettleOnSeat(RaftSeat& seat) {
    engine::Transform& place = PlaceOf(&seat)->transform();
    // As a child of the seat the person follows the raft's movement. The pose is set after the
    // parent, so it ends exactly on the seat.
    transform().SetParent(&place, true);
    transform().SetPositionAndRotation(place.position(), place.rotation());
}

void SeatOnRaftBehavior::Finish() {
    Person* p = myPerson.get();
    if (p) p->isSeated = true;
    // A seated person should neither be steered by navigation nor stand as an obstacle in other
    // people's way.
    if (auto* agent = gameObject().GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
    if (auto* obstacle = gameObject().GetComponent<engine::NavMeshObstacle>()) obstacle->SetEnabled(false);
    if (EnabledPlayerControls(p)) Unlock();
    else if (auto* capsule = gameObject().GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(false);
}

void SeatOnRaftBehavior::Lock() { LockPlayer(myPerson.get()); }

void SeatOnRaftBehavior::Unlock() { UnlockPlayer(myPerson.get()); }

void SeatOnRaftBehavior::SafelyDestroy() {
    // Undoes the lock when the behaviour is cut short before Finish; after completion, what Finish
    // decided stands.
    if (!completed) Unlock();
    QuorvinBehavior::SafelyDestroy();
}

// --- TrySeatingOnRaft

void TrySeatingOnRaftBehavior::Start() {
    SeatOnRaftBehavior::Start();
    // Has to follow the base Start, which writes "SeatOnRaft" into this field.
    animationName = "TrySeatingOnRaft";
}

RaftSeat* TrySeatingOnRaftBehavior::PickSeat(Slide& slide) { return slide.GetCloserFreeSeat(transform().position()); }

void TrySeatingOnRaftBehavior::SettleOnSeat(RaftSeat& seat) {
    transform().SetPosition(PlaceOf(&seat)->transform().position());
}

// Replaces the base version entirely: isSeated, the agent, the obstacle and the capsule stay as
// they were, because the person has not taken the seat.
void TrySeatingOnRaftBehavior::Finish() { Unlock(); }

// myUserControls is set only for a UserPassenger, so for anybody else this does nothing.
void TrySeatingOnRaftBehavior::Lock() {
    if (UserControls* c = myUserControls.get()) c->DisableInteraction(false);
}

void TrySeatingOnRaftBehavior::Unlock() {
    if (UserControls* c = myUserControls.get()) c->EnableInteraction();
}
