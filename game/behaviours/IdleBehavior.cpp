/*
 * Keeps an idle person alive at low cost: once settled, each open gate either switches the
 * animator off for distance or restores it, picks a new variant and corrects the seat position.
 * The life vest stance below only holds one animator flag from start to destruction.
 */
#include "game/behaviours/IdleBehavior.h"

#include "engine/animation/Animator.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/common/Utils.h"
#include "game/runtime/UserPassenger.h"
#include "game/behaviours/BehaviorSupport.h"

CABINDRILL_BEHAVIOR(IdleBehavior);
CABINDRILL_BEHAVIOR(IdleWithLifeVestBehavior);

void IdleBehavior::Update() {
    if (Settling(true) || !QuarterSecondGate()) return;
    engine::Animator* a = myAnimator.get();
    if (DistanceToPlayer() > NoAnimDistance()) {
        // In the middle of a transition the animator stays on, and a later gate tries again.
        if (a && a->enabled() && !a->IsInTransition(0)) a->SetEnabled(false);
        return;
    }
    if (a && !a->enabled()) a->SetEnabled(true);
    ChooseVariant();
    SnapToSeat(false);
}

void IdleBehavior::ChooseVariant() {
    Person* p = person.get();
    engine::Animator* a = myAnimator.get();
    if (!p || !a || dynamic_cast<UserPassenger*>(p)) return;
    if (!p->isSeated) {
        int r = Utils::MyRandomInt(0, 74);
        // The first matching limit wins: a roll of 12 fails 9 and gives 4, while 25 and above
        // gives -1.
        a->SetInteger("IdleVariant", r <= 9 ? 1 : r <= 14 ? 4 : r <= 24 ? 7 : -1);
    } else if (!p->isBracing) {
        int r = Utils::MyRandomInt(0, 199);
        // A bracing person never gets here and keeps its variant. A roll of 40 gives 4; 70 and
        // above gives -1.
        a->SetInteger("IdleVariant", r <= 4    ? 1
                                     : r <= 24 ? 2
                                     : r <= 34 ? 3
                                     : r <= 44 ? 4
                                     : r <= 64 ? 5
                                     : r <= 69 ? 6
                                               : -1);
    }
}

void IdleWithLifeVestBehavior::Start() {
    animator = AnimatorOn(gameObject());
    if (engine::Animator* a = animator.get()) a->SetBool("IdleWithLifeVest", true);
}

void IdleWithLifeVestBehavior::SafelyDestroy() {
    if (engine::Animator* a = animator.get()) a->SetBool("IdleWithLifeVest", false);
    QuorvinBehavior::SafelyDestroy();
}
