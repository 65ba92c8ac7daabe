/*
 * Plays the life vest gestures as a small state machine polled every frame. Until the gesture's
 * state has been seen, a settled animator is sent the trigger; once it has been seen,
 * completeAfterMoving is set and the next settled frame finishes the behaviour. The two gestures
 * under the seat share one update and first make the person sit; inflating works in any posture.
 * Each takes the player's controls at the start and must give them back on completion or
 * interruption.
 */
#include "game/behaviours/LifeVestBehaviors.h"

#include "engine/animation/Animator.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(TakeAndWearLifeVestBehavior);
CABINDRILL_BEHAVIOR(TryTakingLifeVestBehavior);
CABINDRILL_BEHAVIOR(InflateLifeVestBehavior);

namespace {

engine::GameObject* Child(engine::GameObject& self, const char* path) {
    engine::Transform* t = self.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void Show(engine::GameObject* model, bool on) {
    if (model) model->SetActive(on);
}

// Whether the person sits as far as its animator knows. The flags of a person can disagree
// with its animator (a standing crew member reads seated); the gesture waits on the
// animator, so the animator decides, or the gesture would be asked for again for ever.
bool SeatedForAnimator(const engine::Animator& a) { return a.GetBool("Seated"); }

UserControls* TakeControls(const Person* p) {
    LockPlayer(p);
    return EnabledPlayerControls(p);
}

}  // namespace

void life_vest::Swell(engine::SkinnedMeshRenderer* vest, float n) {
    // The weight runs from 100 down to 0 over the middle third: 0.33 is the start, 0.495 gives 50,
    // and from 0.66 on it stays 0. Before that the vest is left as it is.
    if (vest && n > 0.33f) vest->SetBlendShapeWeight(0, n < 0.66f ? 100.0f - 100.0f * (n - 0.33f) / 0.33f : 0.0f);
}

// --- the reach under the seat

void UnderSeatVestBehavior::TakePerson() {
    myAnimator = AnimatorOn(gameObject());
    if (engine::Animator* a = myAnimator.get()) a->SetInteger("IdleVariant", 0);
    myPerson = OwnerPerson();
}

void UnderSeatVestBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Person* p = myPerson.get();
    if (!a || !p || completed) return;
    // Comes first, so that a gesture in progress is noted before anything below can trigger it
    // again.
    if (Gesturing(*a)) {
        completeAfterMoving = true;
        return;
    }
    if (InState(*a, "SitDownOnSeatBlock") || InState(*a, "SitDownOnAisle")) {
        // Brings the person's own flag into line with the animator while it sits down.
        p->isSeated = true;
        return;
    }
    // Between states nothing is decided; a trigger or a completion waits until the animator has
    // come to rest.
    if (!Settled(*a)) return;
    if (completeAfterMoving) {
        Finish();
        completed = true;
    } else if (SeatedForAnimator(*a)) {
        Trigger(*a);
    } else {
        // Only asks the animator to sit. The gesture itself is triggered on a later settled frame,
        // when the flag reads true.
        a->SetBool("Seated", true);
    }
}

// --- TakeAndWearLifeVest

void TakeAndWearLifeVestBehavior::Start() {
    completed = false;
    TakePerson();
    lifeVestNeck = Child(gameObject(), life_vest::kNeckPath);
    if (dynamic_cast<CrewMember*>(myPerson.get())) {
        Show(lifeVestNeck.get(), true);
        // Crew members skip the gesture: the vest shows at once, and with this flag already set
        // the update finishes at the first settled frame without a trigger.
        completeAfterMoving = true;
    } else {
        completeAfterMoving = false;
        // Pouch and hand models are looked up only when there is a neck model; Show() ignores the
        // ones not found.
        if (lifeVestNeck) {
            lifeVestPouch = Child(gameObject(), life_vest::kPouchPath);
            lifeVestHand = Child(gameObject(), life_vest::kHandPath);
        }
        myUserControls = TakeControls(myPerson.get());
    }
    myAudioSource = GestureSound(gameObject(), "Sounds/LifeVest/TakePutOnLifeVest", 0.1f, removeAudioSource);
}

bool TakeAndWearLifeVestBehavior::Gesturing(const engine::Animator& animator) {
    engine::AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
    if (!state.IsName("TakeAndWearLifeVest") && !state.IsName("TakeAndWearLifeVestNoHead")) return false;
    float t = state.normalizedTime;
    // One model at a time follows the gesture: at 0.2 the pouch, at 0.5 the hand, at 0.6 the vest
    // round the neck. At exactly 0.4 or 0.55 none of them shows.
    Show(lifeVestNeck.get(), t > 0.55f);
    Show(lifeVestHand.get(), t > 0.4f && t < 0.55f);
    Show(lifeVestPouch.get(), t > 0.1f && t < 0.4f);
    return true;
}

void TakeAndWearLifeVestBehavior::Trigger(engine::Animator& animator) {
    UserControls* c = myUserControls.get();
    // Without player controls this is false and the ordinary animation plays. Gesturing() accepts
    // both names.
    bool noHead = c && c->myOutputDevice == QuorvinEnums::OutputDevice::OculusRift;
    animator.SetTrigger(noHead ? "TakeAndWearLifeVestNoHead" : "TakeAndWearLifeVest");
    // The trigger can be sent on several frames before the state begins; the test keeps the sound
    // from starting over each time.
    if (engine::AudioSource* s = myAudioSource.get(); s && !s->isPlaying()) s->Play();
}

// The vest is on and what the gesture borrowed goes back; run once, at the completion or
// at the end.
void TakeAndWearLifeVestBehavior::Wear() {
    if (Person* p = myPerson.get()) p->hasLifeVest = true;
    EndGestureSound(myAudioSource.get(), removeAudioSource);
    myAudioSource = {};
    UnlockPlayer(myPerson.get());
}

void TakeAndWearLifeVestBehavior::SafelyDestroy() {
    // An interrupted person still ends up wearing the vest, so the models are put in their final
    // state below whatever point the gesture had reached.
    if (!completed) Wear();
    Show(lifeVestNeck.get(), true);
    Show(lifeVestHand.get(), false);
    Show(lifeVestPouch.get(), false);
    QuorvinBehavior::SafelyDestroy();
}

// --- TryTakingLifeVest

void TryTakingLifeVestBehavior::Start() {
    completed = completeAfterMoving = false;
    TakePerson();
    myUserControls = TakeControls(myPerson.get());
}

bool TryTakingLifeVestBehavior::Gesturing(const engine::Animator& animator) {
    return InState(animator, "TryTakingLifeVest");
}

void TryTakingLifeVestBehavior::Trigger(engine::Animator& animator) { animator.SetTrigger("TryTakingLifeVest"); }

void TryTakingLifeVestBehavior::Finish() { UnlockPlayer(myPerson.get()); }

void TryTakingLifeVestBehavior::SafelyDestroy() {
    // The attempt yields no vest, so an interruption only has the controls to give back.
    if (!completed) UnlockPlayer(myPerson.get());
    QuorvinBehavior::SafelyDestroy();
}

// --- InflateLifeVest

void InflateLifeVestBehavior::Start() {
    completed = completeAfterMoving = false;
    myAnimator = AnimatorOn(gameObject());
    myPerson = OwnerPerson();
    // The posture as the animator has it, for the state the trigger leads to.
    engine::Animator* a = myAnimator.get();
    // Chosen once, in this order, since there is a single trigger for all postures and the update
    // recognises the gesture only by this name.
    if (a && SeatedForAnimator(*a)) animationName = "InflateLifeVestSeated";
    else if (a && a->GetBool("OnSeatBlock")) animationName = "InflateLifeVestOnSeatBlock";
    else animationName = "InflateLifeVestStanding";
    myUserControls = TakeControls(myPerson.get());
    TakeVest(gameObject());
}

void InflateLifeVestBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    if (!a || completed) return;
    engine::AnimatorStateInfo state = a->GetCurrentAnimatorStateInfo(0);
    if (state.IsName(animationName)) {
        completeAfterMoving = true;
        // The vest follows the animation's own progress, not a separate clock, so both stay in
        // step.
        life_vest::Swell(lifeVestNeck.get(), state.normalizedTime);
        return;
    }
    if (!Settled(*a)) return;
    if (completeAfterMoving) {
        Inflated();
        completed = true;
    } else {
        // Sent again on each settled frame until the chosen state is reached.
        a->SetTrigger("InflateLifeVest");
        if (engine::AudioSource* s = myAudioSource.get(); s && !s->isPlaying()) s->Play();
    }
}

// Shared by completion and interruption, so both leave the vest full, the player unlocked and the
// person marked.
void InflateLifeVestBehavior::Inflated() {
    FillVest();
    UnlockPlayer(myPerson.get());
    if (Person* p = myPerson.get()) p->hasInflatedLiveVest = true;
}

void InflateLifeVestBehavior::SafelyDestroy() {
    // Cut short, the gesture counts as done; after a normal completion this must not run again.
    if (!completed) Inflated();
    QuorvinBehavior::SafelyDestroy();
}
