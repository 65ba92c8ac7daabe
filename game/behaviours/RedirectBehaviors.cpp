/*
 * Lets a person at a zone send the player the other way for as long as the player is inside. Start
 * finds the zone and sets the person's place; Update passes the zone's state to Redirect, which
 * copies it to the person and the animator and reports each new stay once. On that report the
 * caller plays its voice clip and shows a subtitle. Each behaviour owns its played-once flag and
 * lends it to Redirect by reference, and SafelyDestroy clears the animator flags again.
 */
#include "game/behaviours/RedirectBehaviors.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/cabin/RedirectCollider.h"
#include "game/runtime/Person.h"

CABINDRILL_BEHAVIOR(CalmDownAndRedirectBehavior);
CABINDRILL_BEHAVIOR(IdleWithLifeVestAndRedirectBehavior);

namespace {

// The zone "RedirectCollider" + target, or null.
RedirectCollider* FindZone(const std::string& target, engine::GameObject** object) {
    *object = engine::World::Current().Find("RedirectCollider" + target);
    return *object ? (*object)->GetComponent<RedirectCollider>() : nullptr;
}

// One frame of a redirector; true on the first frame of the player's stay in the zone.
bool Redirect(Person* person, engine::Animator* animator, RedirectCollider* zone, bool& playedOnce) {
    // A missing zone counts as the player being outside, so the look and the animator flag are
    // switched off.
    bool in = zone && zone->userIsIn;
    if (person) person->lookAtUser = in;
    if (animator) animator->SetBool("DMORedirect", in);
    if (!in) {
        // Leaving arms the message again: frames in, in, out, in return true, false, false, true
        // and log two errors.
        playedOnce = false;
        return false;
    }
    if (playedOnce) return false;
    playedOnce = true;
    LogWrongDirection();
    return true;
}

}  // namespace

void CalmDownAndRedirectBehavior::Start() {
    myCharacter = OwnerPerson();
    animator = AnimatorOn(gameObject());
    playedOnceR = false;
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    if (engine::Animator* a = animator.get()) a->SetBool("DMOCalmDown", true);
    engine::GameObject* zoneObject = nullptr;
    redirectCollider = FindZone(target, &zoneObject);
    // The person is put in place at once, 1 unit below the zone's origin and with its rotation.
    // Without a zone it stays where it is.
    if (redirectCollider)
        transform().SetPositionAndRotation(zoneObject->transform().position() - engine::Vector3(0, 1, 0),
                                           zoneObject->transform().rotation());
    redirectClip = engine::AudioClip::Load("Sounds/DunmereSounds/LV5/English/RP9");
}

void CalmDownAndRedirectBehavior::Update() {
    engine::AudioSource* source = myAudioSource.get();
    RedirectCollider* zone = redirectCollider.get();
    if (source) {
        source->SetLoop(false);
        // The clip is set before the Play further down, so the first frame of a stay already has
        // the right one even if something else has used the source meanwhile.
        if (zone && zone->userIsIn) source->SetClip(redirectClip);
    }
    if (!Redirect(myCharacter.get(), animator.get(), zone, playedOnceR)) return;
    if (source) source->Play();
    ShowBehaviorSubtitle("L'uscita più vicina è da quella parte!", "最近的出口在那边！");
}

// The animator would keep both flags after the behaviour is gone, so they are cleared here.
void CalmDownAndRedirectBehavior::SafelyDestroy() {
    if (engine::Animator* a = animator.get()) {
        a->SetBool("DMORedirect", false);
        a->SetBool("DMOCalmDown", false);
    }
    if (engine::AudioSource* s = myAudioSource.get()) s->SetLoop(false);
    QuorvinBehavior::SafelyDestroy();
}

void IdleWithLifeVestAndRedirectBehavior::Start() {
    myCharacter = OwnerPerson();
    animator = AnimatorOn(gameObject());
    playedOnce = false;
    myAudioSource = gameObject().GetComponent<engine::AudioSource>();
    if (engine::AudioSource* s = myAudioSource.get()) {
        s->SetClip(engine::AudioClip::Load("Sounds/DunmereSounds/Shared/English/RP_LifeVest"));
        s->SetLoop(false);
    }
    if (engine::Animator* a = animator.get()) a->SetBool("IdleWithLifeVest", true);
    myCapsuleCollider = gameObject().GetComponent<engine::CapsuleCollider>();
    if (engine::CapsuleCollider* c = myCapsuleCollider.get()) {
        // The old radius is saved before it is overwritten, because SafelyDestroy needs it to
        // restore the capsule.
        originalCapsuleRadius = c->radius;
        c->radius = 0.4f;
    }
    engine::GameObject* zoneObject = nullptr;
    redirectCollider = FindZone(target, &zoneObject);
    // The current pose is the default goal, so a zone without "RPlaceholder" leaves the person's
    // heading alone.
    rPos = transform().position();
    rRot = transform().rotation();
    if (redirectCollider) {
        engine::Vector3 zone = zoneObject->transform().position();
        // Only x and z come from the zone; the person keeps its own height.
        rPos = engine::Vector3(zone.x, transform().position().y, zone.z);
        if (engine::Transform* place = zoneObject->transform().FindDirectChild("RPlaceholder")) rRot = place->rotation();
    }
    time = 0.0f;
}

void IdleWithLifeVestAndRedirectBehavior::Update() {
    if (Redirect(myCharacter.get(), animator.get(), redirectCollider.get(), playedOnce)) {
        if (engine::AudioSource* s = myAudioSource.get()) s->Play();
        ShowBehaviorSubtitle("L'uscita più vicina è dall'altra parte! Di là!", "最近的出口在另一个方向。那边！!");
    }
    // `time` is both the clock and the blend factor, and the glide ends once it reaches 1.
    if (!redirectCollider || time >= 1.0f) return;
    time += engine::Time::deltaTime();
    // Each step blends from the pose reached so far, so the glide speeds up: with steps of 0.1 the
    // first covers 10% of the way and the second 20% of the rest, 28% in all. The cap makes the
    // last rotation exactly rRot.
    transform().SetPositionAndRotation(engine::Vector3::Lerp(transform().position(), rPos, time),
                                       engine::Quaternion::Slerp(transform().rotation(), rRot, std::min(1.0f, time)));
}

void IdleWithLifeVestAndRedirectBehavior::SafelyDestroy() {
    // The capsule belongs to the person and outlives this behaviour, so its radius would otherwise
    // stay at 0.4.
    if (engine::CapsuleCollider* c = myCapsuleCollider.get()) c->radius = originalCapsuleRadius;
    if (engine::Animator* a = animator.get()) {
        a->SetBool("IdleWithLifeVest", false);
        a->SetBool("DMORedirect", false);
    }
    QuorvinBehavior::SafelyDestroy();
}
