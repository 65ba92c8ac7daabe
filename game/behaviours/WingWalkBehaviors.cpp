/*
 * Walks a person over the wing with the navigation agent choosing the path and the animator, while
 * it is on, doing the turning. Each Update first lets HeldUp react to a crowd, then tests for
 * arrival, ramps the speed and has Steer set desiredVelocity, which goes back to the agent. Agent
 * and obstacle are never meant to be on together: Start switches to the agent, EndWalk back to the
 * obstacle. The derived walkers change only the destination, the luggage rule and the cap.
 */
#include "game/behaviours/WingWalkBehaviors.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/Passenger.h"

CABINDRILL_BEHAVIOR(MoveToWingSlideBehavior);
CABINDRILL_BEHAVIOR(MoveToWingJumpPlaceBehavior);
CABINDRILL_BEHAVIOR(MoveToSafePlaceOnWingsBehavior);

using engine::Vector3;

void MoveToWingSlideBehavior::Start() {
    user = world().FindWithTag("Player");
    obstacle = gameObject().GetComponent<engine::NavMeshObstacle>();
    // An enabled obstacle is what HeldUp takes for somebody standing still, so a walker turns its
    // own off.
    if (engine::NavMeshObstacle* o = obstacle.get()) o->SetEnabled(false);
    agent = gameObject().GetComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->SetEnabled(true);
        a->updateRotation = false;
        a->speed = 0.0f;
    }
    myPassenger = gameObject().GetComponent<Passenger>();
    engine::GameObject* exit = target.empty() ? nullptr : world().Find(target);
    engine::Transform* place = exit ? exit->transform().FindDirectChild(DestinationChild()) : nullptr;
    // Without a destination the agent has no path: the person stands until replaced.
    if (engine::NavMeshAgent* a = agent.get(); a && place) a->SetDestination(place->position());
    animator = AnimatorOn(gameObject());
    locomotion = std::make_unique<QuorvinLocomotion>(animator.get());
}

// While the path is still being computed the remaining distance says nothing yet, hence the
// pathPending test.
bool MoveToWingSlideBehavior::Arrived() const {
    const engine::NavMeshAgent* a = agent.get();
    return a && a->enabled() && !a->pathPending() && a->remainingDistance() <= a->stoppingDistance;
}

// Reached on arrival and again from SafelyDestroy, possibly before Start has run, so each part is
// checked. The animator is switched on because culling may have left it off.
void MoveToWingSlideBehavior::EndWalk() {
    if (engine::NavMeshAgent* a = agent.get()) a->SetEnabled(false);
    if (engine::NavMeshObstacle* o = obstacle.get()) o->SetEnabled(true);
    if (engine::Animator* a = animator.get()) a->SetEnabled(true);
    if (locomotion) locomotion->Stop();
}

void MoveToWingSlideBehavior::Update() {
    // Comes before the arrival test, so a stopping distance that grows now can already count in
    // this frame.
    HeldUp();
    if (Arrived()) {
        EndWalk();
        if (engine::NavMeshObstacle* o = obstacle.get()) o->radius = 0.3f;
        if (auto* capsule = gameObject().GetComponent<engine::CapsuleCollider>()) capsule->radius = 0.35f;
        completed = true;
        return;
    }
    engine::NavMeshAgent* a = agent.get();
    if (!a) return;
    if (engine::Animator* anim = animator.get()) {
        CullAnimator(*anim, user.get(), gameObject(), NoAnimDistance());
        // The agent turns a person whose animation is off; the animation turns the others.
        a->updateRotation = !anim->enabled();
    }
    bool luggage = SlowedByLuggage() && myPassenger && myPassenger->hasLuggage;
    // The ramp continues from the agent's own speed, so what HeldUp took off, or a stop made by
    // Steer, carries over into the next step.
    a->speed = (luggage ? kLuggageRamp : kRamp).Next(a->speed, engine::Time::deltaTime());
    Steer();
    a->SetVelocity(desiredVelocity);
}

MoveToWingSlideBehavior::Steering MoveToWingSlideBehavior::Steer(float s, float dir) {
    // At 60 degrees a walker at 1.2 m/s stops and turns, while one at 2 m/s walks on and turns by
    // 60. At 30 degrees and 1.2 m/s it walks on with direction 0.
    bool turnInPlace = s <= 1.6f ? std::abs(dir) > 40.0f : std::abs(dir) > 90.0f;
    if (turnInPlace) return {true, 0.0f, dir};
    return {false, s, s <= 1.6f ? 0.0f : dir};
}

void MoveToWingSlideBehavior::Steer() {
    engine::NavMeshAgent* a = agent.get();
    engine::Animator* anim = animator.get();
    bool animated = anim && anim->enabled();
    desiredVelocity = a->desiredVelocity();
    float s = desiredVelocity.magnitude();
    Vector3 local = transform().InverseTransformDirection(desiredVelocity.normalized()).normalized();
    // Forward is z and right is x, so a local direction with equal positive x and z gives 45
    // degrees.
    Steering steer = Steer(s, std::atan2(local.x, local.z) * 180.0f / 3.14159f);
    if (steer.turnInPlace) {
        a->speed = 0.0f;
        desiredVelocity = Vector3::zero();
        // With no animation to play the turn, the whole angle is made at once.
        if (!animated) transform().Rotate(Vector3::up(), steer.direction, engine::Space::World);
    }
    if (animated) locomotion->Do(steer.speed, steer.direction);
}

// Takes only the rotation from the animation; the position stays with the agent.
void MoveToWingSlideBehavior::OnAnimatorMove(engine::Animator& a) { transform().SetRotation(a.rootRotation()); }

void MoveToWingSlideBehavior::HeldUp() {
    engine::NavMeshAgent* a = agent.get();
    auto* capsule = gameObject().GetComponent<engine::CapsuleCollider>();
    if (!a || !capsule) return;
    // People's capsules are solid, so touching is an overlap of the two capsules, read here
    // once a frame rather than from trigger notifications.
    Vector3 chest = transform().position() + Vector3(0, 0.9f, 0);
    bool touching = false;
    for (auto& h : engine::Physics().OverlapSphere(chest, capsule->radius)) {
        engine::Collider* c = h.get();
        // The sphere around the chest also meets the walker's own capsule.
        if (!c || &c->gameObject() == &gameObject()) continue;
        auto* standing = c->gameObject().GetComponent<engine::NavMeshObstacle>();
        if (standing && standing->enabled()) touching = true;
    }
    if (!touching) return;
    float dt = engine::Time::deltaTime();
    if (a->speed > 0.5f) a->speed -= 3.0f * dt;
    float cap = StoppingDistanceCap();
    // Growth is by a factor: with dt 0.02, a distance of 0.5 becomes 0.51. It therefore needs a
    // starting value above 0.
    if (a->stoppingDistance < cap) a->stoppingDistance = std::min(cap, a->stoppingDistance * (1.0f + dt));
}

void MoveToWingSlideBehavior::SafelyDestroy() {
    EndWalk();
    QuorvinBehavior::SafelyDestroy();
}
