/*
 * Walks a person to a random point of the nearest safe area, or turns one towards the plane and
 * plays a gesture. Start looks up scene objects and components and keeps them in handles, and
 * Update then does one step per call until it sets `completed`. WalkOutside does the walking step
 * and keeps no state, so its caller must store the returned speed and pass it back on the next
 * call. A scene without safe areas, a plane or an animator is tolerated.
 */
#include "game/behaviours/PostExitBehaviors.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/common/Utils.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/Person.h"

CABINDRILL_BEHAVIOR(MoveToSafePlaceOnLandBehavior);
CABINDRILL_BEHAVIOR(DesperatelyLookAtPlaneBehavior);

using engine::Vector3;

// The minimum applies before the step, so a standing person sets off at once: with kRamp, speed 0
// and dt 0.1 give 1.6 + 0.15 = 1.75. The maximum applies last and also pulls down a speed that was
// above it.
float SpeedRamp::Next(float speed, float dt) const { return std::min(std::max(speed, minimum) + rate * dt, maximum); }

float WalkOutside(engine::GameObject& self, engine::Animator* animator, QuorvinLocomotion* locomotion,
                  const engine::GameObject* user, Vector3 goal, Vector3 lookAt, const SpeedRamp& ramp, float speed) {
    engine::Transform& body = self.transform();
    Vector3 here = body.position();
    // Comes before the isActiveAndEnabled test below, so that a change it makes to the animator
    // counts in this same frame.
    if (animator) CullAnimator(*animator, user, self, NoAnimDistance());
    float dt = engine::Time::deltaTime();
    speed = ramp.Next(speed, dt);
    // The capped value is also what is returned, so near the goal the ramp starts from at most 1.0
    // each time. Small steps keep the person from jumping over the arrival radius: at 0.02 s one
    // step is 2 cm.
    if (Vector3::Distance(goal, here) < 0.75f) speed = std::min(speed, 1.0f);
    body.LookAt(lookAt);
    if (animator && animator->isActiveAndEnabled()) {
        if (locomotion) locomotion->Do(speed, 0.0f);
    } else {
        // An animator that is off produces no root motion, so the body is moved by hand along the
        // heading LookAt has just set: 2 m/s for 0.02 s is 4 cm.
        body.SetPosition(here + body.forward() * (speed * dt));
    }
    return speed;
}

// --- MoveToSafePlaceOnLand

engine::GameObject* MoveToSafePlaceOnLandBehavior::NearestSafeArea(Vector3 from) {
    engine::GameObject* places = engine::World::Current().Find("SafePlacesOnLand");
    if (!places) return nullptr;
    engine::GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (engine::Transform* t : places->transform().children()) {
        float d = Vector3::Distance(from, t->position());
        // `!best` takes the first child whatever its distance, so bestDistance needs no large
        // starting value.
        if (!best || d < bestDistance) {
            best = &t->gameObject();
            bestDistance = d;
        }
    }
    return best;
}

void MoveToSafePlaceOnLandBehavior::Start() {
    user = engine::World::Current().FindWithTag("Player");
    if (engine::GameObject* places = engine::World::Current().Find("SafePlacesOnLand"))
        for (engine::Transform* t : places->transform().children())
            if (auto* c = t->gameObject().GetComponent<engine::Collider>()) c->SetEnabled(true);
    // A scene without safe areas: the person stays where it is and is done at once.
    destinationPosition = transform().position();
    if (engine::GameObject* area = NearestSafeArea(transform().position())) {
        Vector3 scale = area->transform().localScale();
        // The area's local scale serves as its size: a scale.x of 6 gives an offset between -3 and
        // 3. The point is drawn once and kept for the whole walk. Its height is the area's own,
        // which the arrival test in Update ignores.
        destinationPosition = area->transform().position() +
                              Vector3(Utils::MyRandomFloat(-scale.x / 2, scale.x / 2, "safe place x"), 0,
                                      Utils::MyRandomFloat(-scale.z / 2, scale.z / 2, "safe place z"));
    }
    myPassenger = gameObject().GetComponent<Passenger>();
    animator = AnimatorOn(gameObject());
    locomotion = std::make_unique<QuorvinLocomotion>(animator.get());
    // The lift comes before the collider turns solid and gravity sets in, which gives the body a
    // little clearance from the ground.
    transform().SetPosition(transform().position() + Vector3(0, 0.1f, 0));
    if (auto* c = gameObject().GetComponent<engine::Collider>()) c->isTrigger = false;
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) {
        body->isKinematic = false;
        body->useGravity = true;
    }
}

// Writes fixed values, so repeating it changes nothing; arrival, a collision near the goal and
// destruction can all reach it for the same person.
void MoveToSafePlaceOnLandBehavior::StopPhysics() {
    if (auto* c = gameObject().GetComponent<engine::Collider>()) c->isTrigger = true;
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) {
        body->isKinematic = true;
        body->useGravity = false;
    }
}

void MoveToSafePlaceOnLandBehavior::Update() {
    engine::Animator* a = animator.get();
    Vector3 here = transform().position();
    // Sums the x and z gaps, so height does not count: gaps of 0.1 and 0.1 make 0.2 and are an
    // arrival, while 0.2 and 0.2 make 0.4 and are not.
    if (std::abs(destinationPosition.x - here.x) + std::abs(destinationPosition.z - here.z) < 0.3f) {
        if (a) a->SetEnabled(true);
        if (locomotion) locomotion->Stop();
        StopPhysics();
        completed = true;
        return;
    }
    bool luggage = myPassenger && myPassenger->hasLuggage;
    // The look-at point is the goal at the person's own height, so the body stays upright even
    // when the area lies higher or lower.
    speed = WalkOutside(gameObject(), a, locomotion.get(), user.get(), destinationPosition,
                        Vector3(destinationPosition.x, here.y, destinationPosition.z), luggage ? kLuggageRamp : kRamp,
                        speed);
}

// Solid people crowding round the same area could keep each other from their goals. Within 5 m of
// its goal the person therefore turns into a kinematic trigger and walks on through the others;
// farther out it stays solid.
void MoveToSafePlaceOnLandBehavior::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject.get();
    if (!other || !other->GetComponent<Person>()) return;
    if (Vector3::Distance(destinationPosition, transform().position()) < 5.0f) StopPhysics();
}

void MoveToSafePlaceOnLandBehavior::SafelyDestroy() {
    if (engine::Animator* a = animator.get()) a->SetEnabled(true);
    if (locomotion) locomotion->Stop();
    StopPhysics();
    QuorvinBehavior::SafelyDestroy();
}

// --- DesperatelyLookAtPlane

void DesperatelyLookAtPlaneBehavior::Start() {
    completed = completeAfterMoving = false;
    plane = engine::World::Current().Find("PlaneAndPlaceholders");
    myAnimator = AnimatorOn(gameObject());
    myPerson = OwnerPerson();
    animationName = "Desperate";
    LeaveBy(myPerson.get(), target);
    timeElapsed = 0.0f;
}

void DesperatelyLookAtPlaneBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    // A null animator is never busy: once TurnBy reports Facing, the next Update completes.
    bool busy = a && (InState(*a, animationName) || InState(*a, "TurnOnSpot") || !Settled(*a));
    if (!busy) {
        // Set when the gesture was asked for, so not being busy any more means that it has played.
        if (completeAfterMoving) {
            completed = true;
        } else {
            float d = plane ? SignedAngleTo(transform(), plane->transform().position()) : 0.0f;
            if (TurnBy(a, transform(), d) == Turn::Facing) {
                if (a) a->SetBool("Desperate", true);
                completeAfterMoving = true;
            }
        }
    }
    timeElapsed += engine::Time::deltaTime();
    // The clock runs while the animator is busy too, so a turn that never ends cannot hold the
    // person. "Desperate" is set here as well, for the case that the person never came to face the
    // plane.
    if (timeElapsed > kMaxSeconds) {
        if (a) {
            a->SetFloat("Direction", 0.0f);
            a->SetBool("Desperate", true);
        }
        completed = true;
    }
}
