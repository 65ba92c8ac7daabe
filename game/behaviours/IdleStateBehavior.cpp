/*
 * Holds a person still and blends it from where it started onto its seat during the first second,
 * then leaves the derived update to correct drift and cull by distance. timeFromStart drives all
 * of this: it sets the blend, ends the settling and opens the quarter-second gate, and coming back
 * into view winds it back. The knocked-out part adds culling of the detail levels and a delayed
 * switch-off of the body's collider and obstacle.
 */
#include "game/behaviours/IdleStateBehavior.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/render/LODGroup.h"
#include "game/common/Utils.h"
#include "game/effects/PassengerPersonalizationManager.h"
#include "game/runtime/Passenger.h"
#include "game/behaviours/BehaviorSupport.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kDrift = 0.0005f;

Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
    // A quaternion and its negative are the same rotation, so flipping one when the dot product is
    // negative makes the blend take the shorter way round.
    if (Quaternion::Dot(a, b) < 0.0f) b = Quaternion(-b.x, -b.y, -b.z, -b.w);
    return Quaternion(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
        .normalized();
}

bool IsChildPassenger(engine::GameObject& go) {
    if (!go.GetComponent<Passenger>()) return false;
    auto* look = go.GetComponent<PassengerPersonalizationManager>();
    if (!look) look = go.GetComponentInChildren<PassengerPersonalizationManager>(true);
    return look && look->child;
}

}  // namespace

void IdleStateBehavior::Start() {
    myTransform = &gameObject();
    myAnimator = AnimatorOn(gameObject());
    locomotion = std::make_unique<QuorvinLocomotion>(myAnimator.get());
    person = OwnerPerson();
    isChild = childTest_ && IsChildPassenger(gameObject());
    user = world().FindWithTag("Player");
    timeFromStart = 0.0f;
    startPosition = transform().localPosition();
    startRotation = transform().localRotation();
    currentSeat = person ? person->currentSeat : nullptr;
    // Runs last, so that an override can already use the animator, the person and the seat, as
    // Settles() does.
    Enter();
}

void IdleStateBehavior::SafelyDestroy() {
    if (engine::Animator* a = myAnimator.get(); a && a->enabled()) a->SetInteger("IdleVariant", 0);
    QuorvinBehavior::SafelyDestroy();
}

void IdleStateBehavior::OnBecameVisible() {
    if (engine::Animator* a = myAnimator.get()) a->SetEnabled(true);
    // With 0.8 a fifth of a second of settling is left, with 0.5 half a second. The blend resumes
    // at that fraction between the original start placement and the seat, not from where the
    // person is now.
    timeFromStart = timeWhenVisible_;
}

bool IdleStateBehavior::Settles() const {
    const Person* p = person.get();
    return currentSeat && currentSeat->row != 0 && p && p->currentSeat == currentSeat;
}

Vector3 IdleStateBehavior::SettleTarget() const {
    bool seated = person && person->isSeated;
    // A seated child is placed 0.1 higher than everybody else.
    return seated && isChild ? Vector3(0.0f, 0.1f, 0.0f) : Vector3::zero();
}

void IdleStateBehavior::SettleOnSeat() {
    if (!Settles()) return;
    // The frame that crosses the first second can carry the time to 1.02, say; the limit makes it
    // land exactly on the target.
    float t = std::min(timeFromStart, 1.0f);
    transform().SetLocalPosition(Vector3::Lerp(startPosition, SettleTarget(), t));
    transform().SetLocalRotation(Nlerp(startRotation, Quaternion::identity(), t));
}

void IdleStateBehavior::SnapToSeat(bool alongCabinOnly) {
    if (!Settles()) return;
    Vector3 p = transform().localPosition();
    // Only the position is tested for drift; the rotation is reset along with it.
    bool drifted = std::fabs(p.z) > kDrift || (!alongCabinOnly && (std::fabs(p.x) > kDrift || std::fabs(p.y) > kDrift));
    if (!drifted) return;
    transform().SetLocalPosition(SettleTarget());
    transform().SetLocalRotation(Quaternion::identity());
}

bool IdleStateBehavior::QuarterSecondGate() const {
    // At 1.253 s n is 125 and the gate is open, at 1.26 s n is 126 and it is shut. Work behind it
    // must bear running on several short frames in a row, or missing a turn when a long frame
    // steps over the window.
    long n = long(std::floor(100.0f * timeFromStart));
    return n % 25 == 0;
}

bool IdleStateBehavior::Settling(bool ontoSeat) {
    float t0 = timeFromStart;
    timeFromStart += engine::Time::deltaTime();
    // Tests the time before this frame was added, so the frame that passes one second still
    // settles.
    if (t0 > 1.0f) return false;
    locomotion->Do(0.0f, 0.0f);
    if (ontoSeat) SettleOnSeat();
    return true;
}

float IdleStateBehavior::DistanceToPlayer() const {
    engine::GameObject* u = user.get();
    // Without a player the distance is 0, which counts as near, so nobody is culled.
    return u ? Utils::FloorDistance(u->transform().position(), transform().position()) : 0.0f;
}

// ------------------------------------------------------------------ knocked out

void KnockedOutBehavior::Start() {
    // Fetched before the base start step, because that step already calls Enter().
    myLODGroup = gameObject().GetComponent<engine::LODGroup>();
    IdleStateBehavior::Start();
}

bool KnockedOutBehavior::BeyondHalfRange() const { return DistanceToPlayer() > 0.5f * NoAnimDistance(); }

void KnockedOutBehavior::SetGroup(bool on, bool renderersToo) {
    engine::LODGroup* group = myLODGroup.get();
    if (!group) return;
    if (renderersToo) {
        if (on) Utils::EnableLODGroup(group);
        else Utils::DisableLODGroup(group);
    }
    group->SetEnabled(on);
}

void KnockedOutBehavior::SettleLying() {
    if (engine::Animator* a = myAnimator.get()) {
        a->SetBool("Brace", false);
        a->SetInteger("IdleVariant", 0);
    }
    // Callers come here only while the time is at most 1, and nothing else advances it for them,
    // so it stops just past one second until the person comes back into view.
    timeFromStart += engine::Time::deltaTime();
    locomotion->Do(0.0f, 0.0f);
    SettleOnSeat();
}

void KnockedOutBehavior::LyingStep(bool settleOntoSeat, bool hideRenderers, bool snap) {
    if (Settling(settleOntoSeat) || !QuarterSecondGate()) return;
    bool far = BeyondHalfRange();
    if (engine::Animator* a = myAnimator.get()) {
        // Never switched off in the middle of a transition.
        if (far && a->enabled() && !a->IsInTransition(0)) a->SetEnabled(false);
        else if (!far && !a->enabled()) a->SetEnabled(true);
    }
    SetGroup(!far, hideRenderers);
    // Far away the snap is skipped, as the person is not being drawn in detail there.
    if (!far && snap) SnapToSeat(true);
}

engine::Routine KnockedOutBehavior::DisableColliders(bool freeSeat) {
    co_await engine::WaitForSeconds(1.5f);
    if (auto* c = gameObject().GetComponent<engine::Collider>()) c->SetEnabled(false);
    if (auto* obstacle = gameObject().GetComponent<engine::NavMeshObstacle>()) obstacle->SetEnabled(false);
    // This is the seat noted in the start step, not one looked up after the wait.
    if (freeSeat && currentSeat) currentSeat->free = true;
}
