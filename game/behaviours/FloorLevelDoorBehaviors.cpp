/*
 * Opens floor-level doors and takes people through them. The opener starts the door, keeps a hand
 * on its handle for part of the animation and then asks for the slide. The passage behaviours
 * share ExitFLDoorOnRaftBehavior: a person turns to the door's heading, takes its `free` flag,
 * plays one animation and gives the door back. holdsDoor_ records who took the flag, so that an
 * interrupted passage frees just its own. The inflating variant also fills the life vest on the
 * way.
 */
#include "game/behaviours/FloorLevelDoorBehaviors.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/LifeVestBehaviors.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(OpenFloorLevelDoorBehavior);
CABINDRILL_BEHAVIOR(ExitFLDoorOnRaftBehavior);
CABINDRILL_BEHAVIOR(ExitFLDoorOnWingsBehavior);
CABINDRILL_BEHAVIOR(EnterFLDoorBehavior);
CABINDRILL_BEHAVIOR(InflateAndExitFLDoorOnRaftBehavior);
CABINDRILL_BEHAVIOR(InflateAndExitFLDoorOnWingsBehavior);

namespace {
engine::GameObject* ExitObject(const std::string& name) { return engine::World::Current().Find(name); }
}  // namespace

// --- OpenFloorLevelDoor

void OpenFloorLevelDoorBehavior::Start() {
    completed = isMoving = completeAfterMoving = false;
    if (engine::GameObject* exit = ExitObject(target)) {
        targetDoor = exit->GetComponent<Door>();
        targetSlide = exit->GetComponent<Slide>();
    }
    if (Door* d = targetDoor.get()) doorHandle = d->handTarget;
    passengerAnimator = AnimatorOn(gameObject());
}

// While the animator is in transition, the state being entered is the one to time, as the current
// one is being left. Without a door animator a fixed length stands in, so the opening still ends.
float OpenFloorLevelDoorBehavior::DoorAnimationLength() const {
    Door* d = targetDoor.get();
    engine::Animator* a = d ? d->doorAnimator.get() : nullptr;
    if (!a) return Door::kOpeningSeconds;
    return a->IsInTransition(0) ? a->GetNextAnimatorStateInfo(0).length : a->GetCurrentAnimatorStateInfo(0).length;
}

void OpenFloorLevelDoorBehavior::Update() {
    // The flags are tested in the order of the work: the first Update begins the opening, the
    // following ones time the hand, and the one after isMoving falls finishes. Once completed is
    // set, nothing more happens.
    if (isMoving) {
        movingTime += engine::Time::deltaTime();
        if (engine::GameObject* h = doorHandle.get()) {
            engine::Vector3 at = h->transform().position();
            // Looking at the handle at the body's own height turns it about the vertical only,
            // without leaning.
            at.y = transform().position().y;
            transform().LookAt(at);
        }
        if (movingTime > kHandPhaseFraction * DoorAnimationLength()) isMoving = false;
    } else if (completeAfterMoving) {
        FinishOpening();
    } else if (!completed) {
        BeginOpening();
    }
}

void OpenFloorLevelDoorBehavior::BeginOpening() {
    Door* d = targetDoor.get();
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    movingTime = 0.0f;
    if (d) d->StartOpeningFloorLevel();
    isMoving = true;
    if (sm && d) sm->EnqueueRuntimeEvent(&d->gameObject(), "opening", "door", true);
    completeAfterMoving = true;
}

void OpenFloorLevelDoorBehavior::FinishOpening() {
    completeAfterMoving = false;
    Door* d = targetDoor.get();
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    if (sm && d) sm->EnqueueRuntimeEvent(&d->gameObject(), "opening", "door", false);
    bool onWater = sm && sm->evacuationIsOnWater;
    // A door on the wings gets no slide when the evacuation is on water. Without a manager onWater
    // is false, so the slide is requested.
    if (Slide* s = targetSlide.get(); s && !(d && d->isOnWings && onWater)) {
        if (sm) sm->EnqueueRuntimeEvent(&s->gameObject(), "waiting to deploy", "slide", true);
        s->deployingRequested = true;
    }
    completed = true;
}

void OpenFloorLevelDoorBehavior::OnAnimatorIK(engine::Animator& animator) {
    if (!isMoving) return;
    animator.SetIKPositionWeight(engine::AvatarIKGoal::RightHand, 1.0f);
    animator.SetIKRotationWeight(engine::AvatarIKGoal::RightHand, 1.0f);
    engine::GameObject* h = doorHandle.get();
    if (!h) return;
    engine::Vector3 handle = h->transform().position();
    animator.SetIKPosition(engine::AvatarIKGoal::RightHand, handle);
    engine::Vector3 look = handle - transform().position();
    // A handle at the body's own position gives no direction to build a rotation from.
    if (look.sqrMagnitude() > 1e-8f)
        animator.SetIKRotation(engine::AvatarIKGoal::RightHand, engine::Quaternion::LookRotation(look));
}

// --- the passage through an open door

void ExitFLDoorOnRaftBehavior::Start() {
    completed = completeAfterMoving = false;
    isRotating = true;
    if (engine::GameObject* exit = ExitObject(target)) door = exit->GetComponent<Door>();
    myAnimator = AnimatorOn(gameObject());
    myPerson = OwnerPerson();
    // Serves both as the trigger and as the name of the state that AnimationBusy looks for, so the
    // two must match in the animator.
    animationName = "ExitOnRaft";
    LeaveBy(myPerson.get(), target);
    if (dynamic_cast<UserPassenger*>(myPerson.get())) myUserControls = gameObject().GetComponent<UserControls>();
    LockPlayer(myPerson.get());
}

// Makes one step of the turn and tells whether the body now faces as the door does; starting the
// exit is left to the caller. Without a door the angle counts as 0.
bool ExitFLDoorOnRaftBehavior::RotateAndExit() {
    Door* d = door.get();
    float angle = d ? Utils::FloorAngle(transform().rotation(), d->transform().rotation()) : 0.0f;
    Turn turn = TurnBy(myAnimator.get(), transform(), angle);
    isRotating = turn != Turn::Facing;
    return !isRotating;
}

bool ExitFLDoorOnRaftBehavior::TakeDoor() {
    Door* d = door.get();
    if (!d || !d->free) return false;
    d->free = false;
    holdsDoor_ = true;
    return true;
}

// Covers the turn and the blending between states as well as the passage itself, so Update acts
// only between animations. A missing or disabled animator is never busy, which lets the passage
// finish without one.
bool ExitFLDoorOnRaftBehavior::AnimationBusy() const {
    engine::Animator* a = myAnimator.get();
    return a && a->isActiveAndEnabled() && (InState(*a, animationName) || InState(*a, "TurnOnSpot") || !Settled(*a));
}

// Clearing holdsDoor_ makes a second call leave the door alone, when somebody else may already
// have taken it.
void ExitFLDoorOnRaftBehavior::GiveBack() {
    UnlockPlayer(myPerson.get());
    if (Door* d = door.get(); d && holdsDoor_) d->free = true;
    holdsDoor_ = false;
}

void ExitFLDoorOnRaftBehavior::StartExitAnimation() {
    if (engine::Animator* a = myAnimator.get()) a->SetTrigger(animationName);
    // Set together with the trigger; AnimationBusy then holds Update back until the animation is
    // over.
    completeAfterMoving = true;
}

void ExitFLDoorOnRaftBehavior::Update() {
    if (AnimationBusy()) return;
    if (completeAfterMoving) {
        GiveBack();
        completed = true;
    } else if (isRotating) {
        // The turn comes before the door is taken, so nobody blocks it while still turning.
        RotateAndExit();
    } else if (TakeDoor()) {
        StartExitAnimation();
    }
}

void ExitFLDoorOnRaftBehavior::SafelyDestroy() {
    if (!completed) GiveBack();
    QuorvinBehavior::SafelyDestroy();
}

// --- EnterFLDoor

void EnterFLDoorBehavior::Start() {
    ExitFLDoorOnRaftBehavior::Start();
    isRotating = false;
}

void EnterFLDoorBehavior::Update() {
    if (AnimationBusy()) return;
    if (completeAfterMoving) {
        GiveBack();
        completed = true;
        return;
    }
    // Here the door is taken first and held through the turn. isRotating then skips TakeDoor on
    // later frames, which would refuse because this person has cleared the flag himself.
    if (!isRotating && !TakeDoor()) return;
    if (RotateAndExit()) {
        StartExitAnimation();
    } else {
        isRotating = true;
    }
}

// --- InflateAndExit

void InflateAndExitFLDoorOnRaftBehavior::Start() {
    ExitFLDoorOnRaftBehavior::Start();
    // Must follow the base Start, which sets its own animation name.
    animationName = "InflateAndExitOnRaft";
    waitedForState = 0.0f;
    TakeVest(gameObject());
}

void InflateAndExitFLDoorOnRaftBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    bool animated = a && a->isActiveAndEnabled();
    if (animated) {
        engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
        if (state.IsName(animationName)) {
            completeAfterMoving = true;
            // The vest swells with the progress of the animation, so it follows the movement and
            // not a clock of its own.
            life_vest::Swell(lifeVestNeck.get(), state.normalizedTime);
            return;
        }
    }
    // The door is taken but the state has not been entered yet. If that lasts beyond the limit,
    // the trigger is withdrawn, the vest filled and the door freed, so a missed animation cannot
    // block the exit.
    if (holdsDoor_ && !completeAfterMoving) {
        waitedForState += engine::Time::deltaTime();
        if (waitedForState > kStateTimeLimit) {
            if (a) a->ResetTrigger(animationName);
            Inflated();
            completed = true;
            return;
        }
    }
    if (animated && (InState(*a, "TurnOnSpot") || !Settled(*a))) return;
    if (completeAfterMoving) {
        Inflated();
        completed = true;
    } else if (isRotating) {
        RotateAndExit();
    } else if (!holdsDoor_ && TakeDoor()) {
        if (a) a->SetTrigger(animationName);
        if (engine::AudioSource* s = myAudioSource.get(); s && !s->isPlaying()) s->Play();
    }
}

// The common end of all ways out, whether the animation finished, timed out or was interrupted:
// the vest is full, the person is marked and the door and player are released.
void InflateAndExitFLDoorOnRaftBehavior::Inflated() {
    FillVest();
    if (Person* p = myPerson.get()) p->hasInflatedLiveVest = true;
    GiveBack();
}

void InflateAndExitFLDoorOnRaftBehavior::SafelyDestroy() {
    if (!completed) Inflated();
    QuorvinBehavior::SafelyDestroy();
}
