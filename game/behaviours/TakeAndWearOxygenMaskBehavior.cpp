/*
 * Start claims a mask and prepares the person, Update steps through the gesture by the name of the
 * animator's current state, and LateUpdate moves the mask. They share flags: attachOnHand lets
 * LateUpdate hold the mask to the hand, completeAfterMoving says the gesture has run, and
 * completed ends the behavior at the next settled state. SafelyDestroy puts the mask on the person
 * even when the gesture was cut short.
 */
#include "game/behaviours/TakeAndWearOxygenMaskBehavior.h"

#include <algorithm>
#include <vector>

#include "engine/animation/Animator.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/cabin/OxygenMask.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"

CABINDRILL_BEHAVIOR(TakeAndWearOxygenMaskBehavior);

void TakeAndWearOxygenMaskBehavior::Start() {
    completed = false;
    attachOnHand = false;
    myAnimator = AnimatorOn(gameObject());
    if (engine::Animator* a = myAnimator.get()) a->SetInteger("IdleVariant", 0);
    myPerson = OwnerPerson();
    myOxygenMask = {};

    std::vector<MaskDistancePair> near;
    if (SimulationManager* sm = SimulationManager::simulationManagerInstance.get())
        for (const engine::Handle<OxygenMask>& m : sm->oxygenMaskList) {
            if (!m) continue;
            float d = Utils::FloorDistance(m->transform().position(), transform().position());
            if (d < kReach) near.push_back({m, d});
        }
    // Nearest first, so the loop below can stop at the first free mask; masks at equal distance
    // keep their order in oxygenMaskList.
    std::stable_sort(near.begin(), near.end(),
                     [](const MaskDistancePair& x, const MaskDistancePair& y) { return x.distance < y.distance; });
    for (const MaskDistancePair& c : near)
        if (c.mask->free) {
            c.mask->free = false;  // never given back: the mask stays with its wearer
            myOxygenMask = c.mask;
            break;
        }

    if (OxygenMask* m = myOxygenMask.get()) {
        engine::Transform* t = m->transform().Find("OxygenMask/Mask");
        maskTransform = t ? &t->gameObject() : nullptr;
    } else {
        completed = true;
    }
    // Crew leave before the controls are locked, but maskTransform is already set, so
    // SafelyDestroy still hands them the mask.
    if (dynamic_cast<CrewMember*>(myPerson.get())) {
        completed = true;
        return;
    }
    completeAfterMoving = false;
    handMaskPlaceholder = Utility::RecursiveSearch(&gameObject(), "HandMaskPlaceholder");
    LockPlayer(myPerson.get());
    myUserControls = EnabledPlayerControls(myPerson.get());
}

// Runs also in the frame in which the start step completed (no mask, or crew): a seated
// person then asks for the gesture once, a standing one to sit.
void TakeAndWearOxygenMaskBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p) return;
    // In settled states the branches below apply in turn: a standing person sits, a seated one
    // starts the gesture, and after Tighten_POST the behavior completes.
    engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
    if (state.IsName("TakeMask_PRE")) {
        if (state.normalizedTime > 0.55f) attachOnHand = true;  // the hand has reached the mask
    } else if (state.IsName("SlipMask_POST")) {
        // Cleared before the person takes over, otherwise LateUpdate would pull the mask back to
        // the hand in this same frame.
        attachOnHand = false;
        p->oxygenMask = maskTransform;
        p->FollowMask();
    } else if (state.IsName("Tighten_POST")) {
        completeAfterMoving = true;
    } else if (state.IsName("TakeMask_POST") || state.IsName("SlipMask_PRE") || state.IsName("Tighten_PRE") ||
               !Settled(*a)) {
    } else if (completeAfterMoving) {
        // Later settled frames find completed set and do not unlock again.
        if (!completed) UnlockPlayer(p);
        completed = true;
    } else if (a->GetBool("Seated")) {
        a->SetTrigger("WearOxygenMask");
    } else {
        a->SetBool("Seated", true);
    }
}

void TakeAndWearOxygenMaskBehavior::LateUpdate() {
    if (!attachOnHand) return;
    engine::GameObject* mask = maskTransform.get();
    engine::GameObject* hand = handMaskPlaceholder.get();
    if (!mask || !hand) return;
    mask->transform().SetPositionAndRotation(hand->transform().position(), hand->transform().rotation());
    if (engine::Transform* top = mask->transform().Find("Top")) {
        // Written again each frame while the hand holds the mask, as a fixed pose relative to the
        // mask.
        top->SetLocalPosition({0.15f, 0.0f, 0.15f});
        top->SetLocalRotation(engine::Quaternion::Euler(0.0f, -80.0f, 0.0f));
    }
}

// The person gets the mask before the base class tears the behavior down; without a claimed mask
// the person's own is left alone.
void TakeAndWearOxygenMaskBehavior::SafelyDestroy() {
    if (maskTransform)
        if (Person* p = myPerson.get()) {
            p->oxygenMask = maskTransform;
            p->FollowMask();
        }
    UnlockPlayer(myPerson.get());
    QuorvinBehavior::SafelyDestroy();
}
