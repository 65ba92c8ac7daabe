#include "game/behaviours/StepOnAisleBehavior.h"


#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/SideStepBehavior.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(StepOnAisleBehavior);

void StepOnAisleBehavior::Start() {
    completed = completeAfterMoving = freeAisleLock = isStartingToMove = false;
    navMeshObstacle = gameObject().GetComponent<engine::NavMeshObstacle>();
    person = OwnerPerson();
    Person* p = person.get();
    userPassenger_ = dynamic_cast<UserPassenger*>(p);
    myUserControls = EnabledPlayerControls(p);
    if (UserControls* c = myUserControls.get()) c->DisableInteraction(false);
    myAnimator = AnimatorOn(gameObject());
    bool right = p && (p->IsOnLeftSeat() || p->IsOnCentralSeatCloserToRight());
    direction = right ? "Right" : "Left";
    directionMultiplier = right ? 1 : -1;
    animationName = "StepOn" + direction + (target == "Backward" ? "AisleBackFacing" : "AisleFrontFacing");
    stepping_.Set(animationName);
    startPosition = transform().position();
    startRotation = transform().rotation();
    adjustmentTime = warnTimer = 0.0f;
    peopleMask_ = engine::Layers::GetMask("Person", "Player");
    physics_ = &engine::Physics();
    blocker_ = {};
    sideways_ = {};
}

void StepOnAisleBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = person.get();
    if (!a || !p) return;
    if (isStartingToMove || stepping_.In(*a) || !Settled(*a)) return;
    // Somebody without a seat has no row to step out of.
    if (completeAfterMoving || (!p->currentSeat && !freeAisleLock)) {
        if (UserControls* c = myUserControls.get()) c->EnableInteraction();
        GiveBackStep();
        completed = true;
        return;
    }
    if (UserPassenger* up = userPassenger_.get(); up && !up->passiveMode) return StartMoving();
    if (!p->IsNearbyAisleFree()) debugString = "stop by aisle";
    else if (BlockedByRay()) debugString = "stop by ray";
    else {
        debugString = "start moving";
        return StartMoving();
    }
    SetIdleVariant();
    AdjustPositionAndRotationOnSeat();
    if (Person::InGeneratedMission()) WarnPersonNearbyAboutUnusableExits();
}

bool StepOnAisleBehavior::BlockedByRay() {
    engine::Vector3 origin = transform().position() + engine::Vector3(0, 0.8f, 0);
    engine::Vector3 along = CabinFront(origin);
    // A seated person waits facing one way frame after frame: the level sideways direction
    // is worked out again only when the rotation changed bits.
    const engine::Quaternion facing = transform().rotation();
    if (!sideways_.known || !engine::SameBits(facing, sideways_.facing)) {
        engine::Vector3 side = facing * engine::Vector3::right() * float(directionMultiplier);
        side.y = 0.0f;
        sideways_ = {true, facing, side.normalized()};
    }
    const engine::Vector3 side = sideways_.side;
    engine::PhysicsWorld& physics = *physics_;
    // Bit for bit: other rays otherwise.
    bool placed = engine::SameBits(origin, blocker_.origin) && engine::SameBits(along, blocker_.along) &&
                  engine::SameBits(side, blocker_.side);
    // The ray that met the blocker last is the same ray: it meets it still while it stands, or
    // moved less than how deep that ray went into it (a queue shuffles on by centimetres).
    if (placed && (physics.StillSince(blocker_.mark) || physics.RayStillMeets(blocker_.mark, peopleMask_)))
        return true;
    // Any ray that meets somebody answers; the one that did last time is the likeliest to.
    static constexpr float kOffsets[] = {0.35f, 0.0f, -0.35f, -0.7f};
    const int likeliest = placed ? blocker_.ray : 0;
    auto order = [likeliest](int i) { return i == 0 ? likeliest : i <= likeliest ? i - 1 : i; };
    // Whoever stood in the way mostly still does, a little moved: one shape asked per ray
    // instead of the whole crowd. A ray that grazes it costs the general shape test, which
    // is put off while another ray may settle the answer at once.
    unsigned grazing = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            int ray = order(i);
            if (pass == 1 && !(grazing & (1u << ray))) continue;
            bool unsure = false;
            if (physics.RaycastMeets(origin + along * kOffsets[ray], side, kRayLength, peopleMask_, blocker_.mark,
                                     pass == 0 ? &unsure : nullptr)) {
                blocker_ = {origin, along, side, ray, blocker_.mark};
                return true;
            }
            if (unsure) grazing |= 1u << ray;
        }
        if (!grazing) break;
    }
    blocker_ = {origin, along, side, 0, {}};
    for (int i = 0; i < 4; ++i) {
        int ray = order(i);
        if (physics.Raycast(origin + along * kOffsets[ray], side, kRayLength, peopleMask_, blocker_.mark)) {
            blocker_.ray = ray;
            return true;
        }
    }
    return false;
}

void StepOnAisleBehavior::StartMoving() {
    Person* p = person.get();
    isStartingToMove = freeAisleLock = true;
    p->LockNearbyAisle();
    if (engine::GameObject* cube = world().Find("StepCube")) {
        // Beside the person toward the aisle, whichever way the cabin lies.
        engine::Vector3 side = transform().right() * float(directionMultiplier);
        side.y = 0.0f;
        engine::Vector3 at = transform().position() + side.normalized() * 0.5f + engine::Vector3(0, 1, 0);
        engine::GameObject* clone = world().Instantiate(*cube, at, engine::Quaternion::identity(),
                                                        cube->transform().parent());
        clone->SetName("StepCube (" + gameObject().name() + ")");
        cubeLayers_ |= engine::Layers::Bit(clone->layer());
        myCube = clone;
    }
    if (engine::NavMeshObstacle* o = navMeshObstacle.get()) o->SetEnabled(true);
    myAnimator->SetBool("Backwards", target == "Backward");
    myAnimator->SetInteger("IdleVariant", 0);
    StartCoroutine(StartAnimation());
}

engine::Routine StepOnAisleBehavior::StartAnimation() {
    engine::Animator* a = myAnimator.get();
    while (!InState(*a, "IdleOnSeatBlockStill") && a->GetBool("OnSeatBlock")) {
        // A seated person stands up first rather than waiting for a pose it never reaches.
        if (a->GetBool("Seated")) {
            a->SetBool("Seated", false);
            if (Person* p = person.get()) p->isSeated = false;
        }
        co_await engine::NextFrame();
    }
    a->SetBool("OnSeatBlock", false);
    a->SetTrigger("SideStep" + direction);
    while (!stepping_.In(*a)) co_await engine::NextFrame();
    isStartingToMove = false;
    if (Person* p = person.get()) p->AssignSeat(nullptr);
    completeAfterMoving = true;
    a->SetInteger("IdleVariant", 0);
}

void StepOnAisleBehavior::AdjustPositionAndRotationOnSeat() {
    if (Person* p = person.get()) GlideOntoSeat(*p, startPosition, startRotation, adjustmentTime, 1.0f, glide_);
}

void StepOnAisleBehavior::SetIdleVariant() {
    int r = engine::Random::Range(0, 100);
    myAnimator->SetInteger(kIdleVariantId, r < 20 ? 1 : r < 35 ? 2 : r < 50 ? 3 : -1);
}

void StepOnAisleBehavior::WarnPersonNearbyAboutUnusableExits() {
    warnTimer += engine::Time::deltaTime();
    if (warnTimer <= warnMaxTime) return;
    warnTimer = 0.0f;
    if (Person* p = person.get()) PassUnusableExits(*p, transform().position() + engine::Vector3::up(), 1.0f);
}

void StepOnAisleBehavior::GiveBackStep() {
    if (!freeAisleLock) return;
    if (engine::GameObject* cube = myCube.get()) world().Destroy(cube);
    myCube.reset();
    if (Person* p = person.get()) p->UnLockAisle();
    freeAisleLock = false;
}

void StepOnAisleBehavior::SafelyDestroy() {
    engine::Animator* a = myAnimator.get();
    if (a) a->SetInteger("IdleVariant", 0);
    Person* p = person.get();
    if (freeAisleLock && p && p->currentSeat) {
        if (a) a->SetBool("OnSeatBlock", false);
        p->AssignSeat(nullptr);
    }
    GiveBackStep();
    if (UserControls* c = myUserControls.get(); c && !completed) c->EnableInteraction();
    QuorvinBehavior::SafelyDestroy();
}
