/*
 * Runs the states of people who no longer act. Enter() starts the animation and, for three of
 * them, the delayed switch-off of the body, while Update() settles and then culls. The flames,
 * smoke and no-brace states leave their updates to LyingStep(); the other two test the time
 * themselves and, once settled, do their work every frame without the quarter-second gate.
 */
#include "game/behaviours/KnockedOutBehaviors.h"

#include "engine/animation/Animator.h"
#include "game/behaviours/BehaviorSupport.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/render/LODGroup.h"
#include "game/common/Utils.h"
#include "game/runtime/CrewMember.h"

using Schemas::HealthConditionType;

CABINDRILL_BEHAVIOR(IdleKOBehavior);
CABINDRILL_BEHAVIOR(IdleFlamesKOBehavior);
CABINDRILL_BEHAVIOR(IdleSmokeKOBehavior);
CABINDRILL_BEHAVIOR(IdleNoBraceKOBehavior);
CABINDRILL_BEHAVIOR(IdleInjuredCrewBehavior);

// ------------------------------------------------------------------ IdleKO

void IdleKOBehavior::Update() {
    if (timeFromStart <= 1.0f) {
        SettleLying();
        return;
    }
    engine::Animator* a = myAnimator.get();
    // A running transition puts the culling off: the code falls through and keeps everything on
    // until it has ended.
    if (BeyondHalfRange() && !(a && a->IsInTransition(0))) {
        if (a) a->SetEnabled(false);
        SetGroup(false, true);
        return;
    }
    if (a) a->SetEnabled(true);
    SetGroup(true, true);
    // 0 means no pose yet. ChoosePose() never returns 0, so the choice is not rolled again while
    // the parameter keeps its value.
    if (a && a->GetInteger("IdleKO") == 0) a->SetInteger("IdleKO", ChoosePose());
    SnapToSeat(true);
}

int IdleKOBehavior::ChoosePose() const {
    int r = Utils::MyRandomInt(0, 99);
    if (healthCondition == HealthConditionType::Healthy) return r < 50 ? 1 : 2;
    if (person && dynamic_cast<CrewMember*>(person.get())) return r < 25 ? 3 : r < 50 ? -3 : r < 75 ? 5 : -5;
    // For other passengers 20 gives -3, 72 gives 5 and 90 gives -5. The middle range, 30 to 69,
    // depends on the seat: 4 on the left or on a central seat closer to the right, otherwise -4,
    // which also covers anyone not seated.
    if (r < 15) return 3;
    if (r < 30) return -3;
    if (r >= 85) return -5;
    if (r >= 70) return 5;
    Person* p = person.get();
    bool leftPose = p && p->isSeated && (p->IsOnLeftSeat() || p->IsOnCentralSeatCloserToRight());
    return leftPose ? 4 : -4;
}

// ------------------------------------------------------------------ IdleFlamesKO

void IdleFlamesKOBehavior::Enter() {
    const char* state = "DeathFire";
    // The seat is already known here, since the start step fills it in before calling Enter(). A
    // roll of 40 gives "IdleSeatedKO04"; the last state takes 80 and above.
    if (Settles()) {
        int r = Utils::MyRandomInt(0, 99);
        state = r < 16   ? "IdleSeatedKO03"
                : r < 32 ? "IdleSeatedKO03M"
                : r < 48 ? "IdleSeatedKO04"
                : r < 64 ? "IdleSeatedKO04M"
                : r < 80 ? "IdleSeatedKO05"
                         : "IdleSeatedKO05M";
    }
    if (engine::Animator* a = myAnimator.get()) a->CrossFade(state, 1.0f);
    // The false leaves the seat's free flag as it is; only the no-brace state gives the seat back.
    StartCoroutine(DisableColliders(false));
}

void IdleFlamesKOBehavior::Update() { LyingStep(true, false, true); }

// ------------------------------------------------------------------ IdleSmokeKO

void IdleSmokeKOBehavior::Enter() {
    if (engine::Animator* a = myAnimator.get()) a->CrossFade("DeathSmoke", 0.2f);
    StartCoroutine(DisableColliders(false));
}

// No settling onto the seat and no snap, so the body stays where it fell.
void IdleSmokeKOBehavior::Update() { LyingStep(false, false, false); }

// ------------------------------------------------------------------ IdleNoBraceKO

void IdleNoBraceKOBehavior::Enter() {
    if (engine::Animator* a = myAnimator.get()) a->SetTrigger("DMOBump");
    StartCoroutine(DisableColliders(true));
}

// Stays in place like the smoke state, but also hides the renderers of the detail levels when far
// away.
void IdleNoBraceKOBehavior::Update() { LyingStep(false, true, false); }

// ------------------------------------------------------------------ IdleInjuredCrew

void IdleInjuredCrewBehavior::Enter() {
    // Looked up once, because the update uses both on every frame after settling.
    myNavMeshObstacle = gameObject().GetComponent<engine::NavMeshObstacle>();
    myCollider = gameObject().GetComponent<engine::Collider>();
}

void IdleInjuredCrewBehavior::Update() {
    if (timeFromStart <= 1.0f) {
        SettleLying();
        return;
    }
    // Repeated every frame, so a part that something else switches on goes off again at the next
    // update.
    if (engine::LODGroup* g = myLODGroup.get()) g->SetEnabled(false);
    if (engine::Animator* a = myAnimator.get()) a->SetEnabled(false);
    if (auto* o = myNavMeshObstacle.get()) o->SetEnabled(false);
    if (auto* c = myCollider.get()) c->SetEnabled(false);
}
