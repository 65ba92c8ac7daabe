/*
 * Steps a person through an overwing exit: throwing out the hatch, climbing onto the wing, and
 * climbing with a life vest inflated at the end. In each behaviour Start finds its objects by the
 * name in `target` and locks the player's controls, Update advances a small state machine held in
 * a few flags, and SafelyDestroy settles what an interruption leaves half done. The two climbs
 * share the token step, in which Door::free lets one person at a time take the exit. They test
 * only `free`, not `open`, so the order of opening before climbing rests with whoever starts the
 * behaviours.
 */
#include "game/behaviours/OverwingBehaviors.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/LifeVestBehaviors.h"
#include "game/cabin/Door.h"
#include "game/cabin/Seat.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(OpenOverwingDoorBehavior);
CABINDRILL_BEHAVIOR(ExitOverwingDoorBehavior);
CABINDRILL_BEHAVIOR(ExitOverwingDoorAndInflateBehavior);

using engine::Vector3;

namespace {

bool Holds(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

engine::GameObject* ExitChild(const Door* door, std::string_view name) {
    engine::Transform* t = door ? door->transform().FindDirectChild(name) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// The hatch's slide: the object named after the exit without its last character followed
// by "Slide" ("LeftOverwing1" -> "LeftOverwingSlide").
Slide* WingSlide(const std::string& exit) {
    // For an empty name the length below would wrap round and the search would be for plain
    // "Slide".
    if (exit.empty()) return nullptr;
    engine::GameObject* go = engine::World::Current().Find(exit.substr(0, exit.size() - 1) + "Slide");
    return go ? go->GetComponent<Slide>() : nullptr;
}

Door* DoorOf(const std::string& exit) {
    engine::GameObject* go = exit.empty() ? nullptr : engine::World::Current().Find(exit);
    return go ? go->GetComponent<Door>() : nullptr;
}

// A scene without a simulation manager counts as running, so the controls still come back there.
bool ClockRuns() {
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    return !sm || sm->simulationClockSpeed != 0.0f;
}

}  // namespace

// --- OpenOverwingDoor

void OpenOverwingDoorBehavior::Start() {
    completed = isMoving = completeAfterMoving = false;
    myAnimator = AnimatorOn(gameObject());
    if (engine::Animator* a = myAnimator.get()) a->SetBool("Seated", true);
    targetDoor = DoorOf(target);
    targetSlide = WingSlide(target);
    if (Door* d = targetDoor.get()) doorModel = d->doorModel;
    Vector3 outside = transform().position();
    if (engine::GameObject* place = ExitChild(targetDoor.get(), "OutsideRespawnPlace"))
        outside = place->transform().position();
    // The gaze goes a little beyond the outside place, 0.55 toward +x for a name starting with "R"
    // and toward -x otherwise. Without that place it is measured from the person.
    lookAtPosition = outside + Vector3(!target.empty() && target[0] == 'R' ? 0.55f : -0.55f, 0.0f, -0.15f);
    myUserControls = gameObject().GetComponent<UserControls>();
    if (UserControls* c = myUserControls.get(); c && c->enabled()) c->DisableInteraction(false);
}

// Works on `movingTime`, which Update has already advanced by `f`. With 5 s in total the thirds
// change at about 1.67 s and 3.33 s; the last one has no fixed end and lasts until the animator
// reports the person standing.
void OpenOverwingDoorBehavior::MoveHatch(float f) {
    engine::GameObject* hatch = doorModel.get();
    float t = movingTime;
    if (t < totalTime / 3) {
        if (!hatch) return;
        float s = Holds(target, "Left") ? 1.0f : -1.0f;
        // The shares f / totalTime add up to a third over this phase, so the hatch tilts by about
        // 85 / 3 = 28 degrees on x and 40 / 3 = 13 on y and z, whatever the frame rate.
        hatch->transform().Rotate(Vector3(85 * f / totalTime, s * 40 * f / totalTime, s * 40 * f / totalTime),
                                  engine::Space::Self);
    } else if (t < 2 * totalTime / 3) {
        if (!hatch) return;
        float sx = Holds(target, "Left") ? -1.0f : 1.0f;
        float sz = Holds(target, "1") ? 1.0f : -1.0f;
        // Over the phase this adds up to about 2 units sideways, 2 along z and 0.33 up. World
        // space is needed because the hatch has been tilted by now and its own axes no longer
        // match the cabin's. "LeftOverwing1" goes toward -x and +z.
        hatch->transform().Translate(Vector3(sx * 6 * f / totalTime, f / totalTime, sz * 6 * f / totalTime),
                                     engine::Space::World);
        // The component itself marks the drop as done, so later frames do not add a second body.
        if (t > kDropAfter && !hatch->GetComponent<engine::Rigidbody>()) {
            auto* body = hatch->AddComponent<engine::Rigidbody>();
            body->isKinematic = false;
            body->useGravity = true;
            // A collider kept off in the frame lets it land instead of falling for ever.
            if (auto* c = hatch->GetComponent<engine::Collider>()) c->SetEnabled(true);
        }
    } else {
        // The hatch is out: the person gets up from the seat beside it.
        engine::Animator* a = myAnimator.get();
        // Clearing `isMoving` lets the next Update reach FinishOpening. Without an animator there
        // is no standing up to wait for.
        if (!a || InState(*a, "IdleOnSeatBlockStill")) isMoving = false;
        else a->SetBool("Seated", false);
    }
}

// The first call only starts the move. `completeAfterMoving` is set right then, but it is looked
// at only once `isMoving` is false, so the finish follows the whole motion.
void OpenOverwingDoorBehavior::Update() {
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    Door* d = targetDoor.get();
    if (isMoving) {
        float f = engine::Time::deltaTime();
        movingTime += f;
        MoveHatch(f);
    } else if (completeAfterMoving) {
        FinishOpening();
    } else if (!completed) {
        movingTime = 0.0f;
        isMoving = true;
        if (d) d->opening = true;
        if (sm && d) sm->EnqueueRuntimeEvent(&d->gameObject(), "opening", "door", true);
        completeAfterMoving = true;
    }
}

void OpenOverwingDoorBehavior::FinishOpening() {
    completeAfterMoving = false;
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    Door* d = targetDoor.get();
    // The hatch lies where it fell; people on the wing walk round it.
    if (engine::GameObject* hatch = doorModel.get()) {
        auto* obstacle = hatch->AddComponent<engine::NavMeshObstacle>();
        obstacle->radius = 0.3f;
        obstacle->height = 0.1f;
    }
    if (sm && d) sm->EnqueueRuntimeEvent(&d->gameObject(), "opening", "door", false);
    if (d) {
        d->opening = false;
        d->open = true;
    }
    bool onWater = sm && sm->evacuationIsOnWater;
    // Only a wing hatch on water goes without its slide; a door not on the wings still asks for it
    // on water, and so does an exit whose door was not found.
    if (Slide* s = targetSlide.get(); s && !(d && d->isOnWings && onWater)) {
        if (sm) sm->EnqueueRuntimeEvent(&s->gameObject(), "waiting to deploy", "slide", true);
        s->deployingRequested = true;
    }
    UnlockIfRunning();
    completed = true;
}

void OpenOverwingDoorBehavior::UnlockIfRunning() {
    if (UserControls* c = myUserControls.get(); c && c->enabled() && ClockRuns()) c->EnableInteraction();
}

// From 0 the weight reaches 1 after about 0.91 s. The fall lasts 0.83 s and takes off about 0.92,
// so the last 0.08 or so goes at once when the final phase begins.
float OpenOverwingDoorBehavior::NextLookAtWeight(float weight, float movingTime, float dt) {
    if (movingTime < 2.5f) return std::min(1.0f, weight + 1.1f * dt);
    if (movingTime < 2 * kTotalTime / 3) return std::max(0.0f, weight - 1.1f * dt);
    return 0.0f;
}

void OpenOverwingDoorBehavior::OnAnimatorIK(engine::Animator& animator) {
    lookAtWeight = NextLookAtWeight(lookAtWeight, movingTime, engine::Time::deltaTime());
    animator.SetLookAtWeight(lookAtWeight);
    if (lookAtWeight > 0.0f) animator.SetLookAtPosition(lookAtPosition);
}

// Also reached in the middle of the opening, hence the controls and the "Seated" flag are put back
// here as well as on the normal way out.
void OpenOverwingDoorBehavior::SafelyDestroy() {
    UnlockIfRunning();
    if (engine::Animator* a = myAnimator.get()) a->SetBool("Seated", false);
    QuorvinBehavior::SafelyDestroy();
}

// --- ExitOverwingDoor

std::string ExitOverwingDoorBehavior::ClimbFor(const std::string& exit) {
    return Holds(exit, "L") ? "OverwingExitLeft" : "OverwingExitRight";
}

void ExitOverwingDoorBehavior::Start() {
    completed = completeAfterMoving = isAligning = false;
    door = DoorOf(target);
    myAnimator = AnimatorOn(gameObject());
    // Must come before LockUser, which tells the player from other passengers by this person.
    myPerson = OwnerPerson();
    LockUser();
    animationName = ClimbFor(target);
    myRigidbody = gameObject().GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* b = myRigidbody.get()) b->interpolation = engine::RigidbodyInterpolation::Extrapolate;
}

// For anybody but the player `myUserControls` stays null, and the later tests of that handle rely
// on it to mean "this is the player".
void ExitOverwingDoorBehavior::LockUser() {
    if (!dynamic_cast<UserPassenger*>(myPerson.get())) return;
    myUserControls = gameObject().GetComponent<UserControls>();
    if (UserControls* c = myUserControls.get()) c->DisableInteraction(false);
}

void ExitOverwingDoorBehavior::UnlockUser() {
    if (UserControls* c = myUserControls.get()) c->EnableInteraction();
}

// Without an active animator this is false, so the climb's steps follow each other without waiting
// for any animation.
bool ExitOverwingDoorBehavior::AnimationBusy(const std::string& state) const {
    engine::Animator* a = myAnimator.get();
    return a && a->isActiveAndEnabled() && (InState(*a, state) || InState(*a, "TurnOnSpot") || !Settled(*a));
}

// `holdsDoor_` keeps a person still waiting from freeing an exit somebody else is using, and makes
// a second call do nothing.
void ExitOverwingDoorBehavior::GiveBackToken() {
    if (Door* d = door.get(); d && holdsDoor_) d->free = true;
    holdsDoor_ = false;
}

void ExitOverwingDoorBehavior::OutOnTheWing() {
    if (engine::Animator* a = myAnimator.get()) a->SetBool("OnSeatBlock", false);
    LeaveBy(myPerson.get(), target);
}

// Called when the token is taken and again when an alignment runs out, measuring the distance anew
// each time. At 0.3 from the seat it starts an alignment, at 0.03 it snaps to the seat and climbs
// in the same frame, and at 0.005 it climbs without moving.
void ExitOverwingDoorBehavior::AlignAndExit() {
    Person* p = myPerson.get();
    engine::GameObject* seat = p && p->currentSeat ? p->currentSeat->gameObject.get() : nullptr;
    // Without a seat object the person climbs from where it stands.
    float d = seat ? Utils::FloorDistance(transform().position(), seat->transform().position()) : 0.0f;
    if (d > 0.05f) {
        isAligning = true;
        alignmentTime = alignmentDuration;
        startPosition = transform().position();
        startRotation = transform().rotation();
        return;
    }
    isAligning = false;
    if (seat && d > 0.01f) transform().SetPositionAndRotation(seat->transform().position(), seat->transform().rotation());
    if (engine::Animator* a = myAnimator.get()) a->SetTrigger(animationName);
    // The seat is given up only now, since the distance and the snap above are taken from it.
    if (p) p->AssignSeat(nullptr);
    climbTriggered_ = true;
}

// The token is kept across frames, so an alignment that has to be repeated does not queue for the
// exit again.
bool ExitOverwingDoorBehavior::TakeTokenAndAlign() {
    if (!isAligning) {
        Door* d = door.get();
        if (!holdsDoor_) {
            if (!d || !d->free) return false;
            d->free = false;
            holdsDoor_ = true;
        }
        AlignAndExit();
    } else if (alignmentTime > 0.0f) {
        Person* p = myPerson.get();
        engine::GameObject* seat = p && p->currentSeat ? p->currentSeat->gameObject.get() : nullptr;
        if (seat) {
            // Taken before the time is reduced, so `k` stays below 1 and a small gap is left for
            // AlignAndExit. With 0.03 s frames the last `k` is 0.9: from 0.3 away, 0.03 remains
            // and is snapped.
            float k = (alignmentDuration - alignmentTime) / alignmentDuration;
            transform().SetPositionAndRotation(
                Vector3::Lerp(startPosition, seat->transform().position(), k),
                engine::Quaternion::Slerp(startRotation, seat->transform().rotation(), k));
        }
        alignmentTime -= engine::Time::deltaTime();
    } else {
        AlignAndExit();
    }
    return climbTriggered_;
}

void ExitOverwingDoorBehavior::Update() {
    if (AnimationBusy(animationName)) return;
    if (completeAfterMoving) {
        // Only the player is moved to the outside place, and before the controls return.
        if (myUserControls) {
            if (engine::GameObject* place = ExitChild(door.get(), "OutsideRespawnPlace"))
                transform().SetPosition(place->transform().position());
            UnlockUser();
        }
        GiveBackToken();
        OutOnTheWing();
        if (engine::Rigidbody* b = myRigidbody.get()) b->interpolation = engine::RigidbodyInterpolation::None;
        completed = true;
        return;
    }
    if (TakeTokenAndAlign()) completeAfterMoving = true;
}

// An interruption before the climb leaves the person in its seat and returns just the controls and
// the token. Once the climb has been triggered the seat is already given up, so the person is put
// out on the wing at once.
void ExitOverwingDoorBehavior::SafelyDestroy() {
    if (!completed) {
        if (myUserControls) {
            if (climbTriggered_)
                if (engine::GameObject* place = ExitChild(door.get(), "OutsideRespawnPlace"))
                    transform().SetPosition(place->transform().position());
            UnlockUser();
        }
        if (climbTriggered_) OutOnTheWing();
        GiveBackToken();
        if (engine::Rigidbody* b = myRigidbody.get()) b->interpolation = engine::RigidbodyInterpolation::None;
    }
    QuorvinBehavior::SafelyDestroy();
}

// --- ExitOverwingDoorAndInflate

void ExitOverwingDoorAndInflateBehavior::Start() {
    completed = completeAfterMoving = isAligning = inflateAfterMoving = false;
    door = DoorOf(target);
    myAnimator = AnimatorOn(gameObject());
    myPerson = OwnerPerson();
    LockUser();
    // Both names must agree: AlignAndExit triggers `animationName`, while Update waits for
    // `firstAnimationName` to end.
    firstAnimationName = animationName = ClimbFor(target);
    secondAnimationName = "InflateLifeVestStanding";
    TakeVest(gameObject());
}

void ExitOverwingDoorAndInflateBehavior::Inflated() {
    FillVest();
    if (Person* p = myPerson.get()) p->hasInflatedLiveVest = true;
}

// Runs from climb to gesture to finish. The gesture's state is tested first because
// `completeAfterMoving` is set while it plays; the frame after it ends falls through to the
// finish.
void ExitOverwingDoorAndInflateBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    if (a && a->isActiveAndEnabled()) {
        engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
        if (state.IsName(secondAnimationName)) {
            completeAfterMoving = true;
            // The swelling follows the animation's own progress rather than a timer, so the two
            // stay in step.
            life_vest::Swell(lifeVestNeck.get(), state.normalizedTime);
            return;
        }
    }
    if (AnimationBusy(firstAnimationName)) return;
    if (completeAfterMoving) {
        UnlockUser();
        Inflated();
        GiveBackToken();
        completed = true;
    } else if (inflateAfterMoving) {
        OutOnTheWing();
        if (a) a->SetTrigger("InflateLifeVest");
        // The check keeps the sound from starting over if this branch runs again before the
        // gesture's state begins.
        if (engine::AudioSource* s = myAudioSource.get(); s && !s->isPlaying()) s->Play();
        // Without an animator there is no gesture to wait for.
        if (!a || !a->isActiveAndEnabled()) completeAfterMoving = true;
    } else if (TakeTokenAndAlign()) {
        inflateAfterMoving = true;
    }
}

void ExitOverwingDoorAndInflateBehavior::SafelyDestroy() {
    if (!completed) {
        UnlockUser();
        // Once the climb has begun the vest ends up filled even if the gesture never started, so
        // the person on the wing is in the same state as after a full run.
        if (climbTriggered_) {
            OutOnTheWing();
            Inflated();
        }
        GiveBackToken();
    }
    QuorvinBehavior::SafelyDestroy();
}
