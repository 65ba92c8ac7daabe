/*
 * Takes a person into the brace pose and out of it through the animator's "Brace" flag, mirrored
 * in isBracing. Both updates wait for layer 0 to settle and then look at the held pose: bracing
 * sets the flag until that state is reached, unbracing clears it until that state is left.
 * Destroying either behaviour early still leaves isBracing at the value it was working toward.
 */
#include "game/behaviours/BraceBehaviors.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(BraceBehavior);
CABINDRILL_BEHAVIOR(UnbraceBehavior);

namespace {
constexpr const char* kHeadPath = "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/Bip001 Head";
}

void BraceBehavior::Start() {
    TakePerson();
    GestureBehavior::Start();
}

float BraceBehavior::BraceDistance() {
    Person* p = myPerson.get();
    if (!p || dynamic_cast<CrewMember*>(p)) return 0.0f;
    // Only a seated person is put back onto its seat: a standing one's parent is the
    // cabin's people group, whose origin is nowhere near it.
    if (p->isSeated && p->IsOnSeatBlock()) p->transform().SetLocalPosition(engine::Vector3::zero());
    float distance = 0.5f;
    if (engine::Transform* head = p->transform().Find(kHeadPath)) {
        engine::RaycastHit hit;
        if (engine::Physics().Raycast(head->position(), CabinFront(head->position()), hit, 10.0f,
                                      engine::Layers::GetMask("BraceTarget")) &&
            hit.distance < 5.0f)
            distance = hit.distance;
    }
    // The margin comes off the measured room: a hit at 0.8 gives 0.65 for a UserPassenger and 0.78
    // for others. A miss, a hit at 5 or beyond, or a missing head bone keeps 0.5, giving 0.35 or
    // 0.48.
    return distance - (dynamic_cast<UserPassenger*>(p) ? 0.15f : 0.02f);
}

void BraceBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p || !Settled(*a)) return;
    if (InState(*a, animationName)) {
        p->isBracing = true;
        Complete();
        return;
    }
    a->SetFloat("BraceDistance", BraceDistance());
    a->SetBool("Brace", true);
    completeAfterMoving = true;
}

void BraceBehavior::SafelyDestroy() {
    if (Person* p = myPerson.get()) {
        p->isBracing = true;
            }
    GestureBehavior::SafelyDestroy();
}

void UnbraceBehavior::Start() {
    TakePerson();
    GestureBehavior::Start();
}

void UnbraceBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p || !Settled(*a)) return;
    if (InState(*a, animationName)) {
        a->SetBool("Brace", false);
        completeAfterMoving = true;
        return;
    }
    // Settled outside the held pose. This also covers a person who was not bracing at all, for
    // whom the behaviour completes on its first settled frame.
    p->isBracing = false;
    Complete();
}

void UnbraceBehavior::SafelyDestroy() {
    if (engine::Animator* a = myAnimator.get()) a->SetBool("Brace", false);
    if (Person* p = myPerson.get()) {
        p->isBracing = false;
            }
    GestureBehavior::SafelyDestroy();
}
