/*
 * Brings a person from an exit to the ground, along a slide or by a jump, as two phase machines
 * stepped by Update. Each turns the body, takes the `free` flag of the slide or jump place, fires
 * an animator trigger and then follows the normalized time of the jump state. The flag is shared
 * by everybody at that exit, so whoever clears it must set it again, in mid-jump or in
 * SafelyDestroy, or those behind keep waiting. The slide moves the transform itself; the jump
 * leaves the fall to physics.
 */
#include "game/behaviours/DescentBehaviors.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/cabin/JumpPlace.h"
#include "game/cabin/Slide.h"
#include "game/runtime/Person.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

CABINDRILL_BEHAVIOR(JumpAndSlideBehavior);
CABINDRILL_BEHAVIOR(JumpDownBehavior);

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr const char* kJumpSlideClip = "Sounds/DunmereSounds/Shared/JumpSlide";
constexpr const char* kLandClip = "Sounds/DunmereSounds/Shared/Land";

// Upright rotation with the heading of `direction` (the body's own when it is vertical).
Quaternion Upright(Vector3 direction, Quaternion fallback) {
    // Dropping y leaves the heading alone, so the body turns without tipping; a vertical direction
    // has no heading left and could not be normalized.
    direction.y = 0;
    if (direction.sqrMagnitude() < 1e-8f) return fallback;
    return Quaternion::LookRotation(direction.normalized());
}

// The player's controls when `person` is the player's passenger (switched on or not).
engine::Handle<UserControls> PlayerControlsOf(Person* person) {
    if (!person || !dynamic_cast<UserPassenger*>(person)) return {};
    return engine::Handle<UserControls>(person->gameObject().GetComponent<UserControls>());
}

// Plays `clip` once on the player's source unless it is already the source's clip.
void PlayOnceOn(engine::AudioSource* source, const engine::AudioClipRef& clip) {
    // StepSlide calls this on each step past 0.85, so the clip comparison is what keeps the sound
    // from restarting every frame. It also means that a clip already set on the source is not
    // played again, even if it has ended.
    if (!source || !clip || source->clip() == clip) return;
    source->SetLoop(false);
    source->SetClip(clip);
    source->Play();
}
}  // namespace

// Only the last character of an overwing name is cut, so the number must be a single digit:
// "LeftOverwing1" with "Slide" gives "LeftOverwingSlide". The overwing exits of one side therefore
// share one object and one `free` flag.
engine::GameObject* DescentObject(const std::string& exit, const char* suffix) {
    if (exit.find("Overwing") == std::string::npos || exit.empty()) return engine::World::Current().Find(exit);
    return engine::World::Current().Find(exit.substr(0, exit.size() - 1) + suffix);
}

// --- JumpAndSlide

float JumpAndSlideBehavior::SlideRate(float p) {
    // Below 265 degrees the formula has no root; such a slide is taken as the flattest one
    // that still has a descent, so nobody stays on it for ever.
    return std::sqrt(std::max(p - 270.0f + 5.0f, 1.0f)) / 7.0f;
}

float JumpAndSlideBehavior::SlideHeight(float t, float p, float g, float correction) {
    if (t >= 0.0f && t < 0.35f) return g + 0.25f - (p - 260.0f) * t / correction;
    if (t >= 0.35f && t < 0.99f) return g + 0.25f - (p - 260.0f) * (0.7f - t) / correction;
    return g;
}

void JumpAndSlideBehavior::Start() {
    completed = false;
    currentPhase = JumpAndSlidePhase::Rotate;
    if (engine::GameObject* o = DescentObject(target, "Slide")) slide = o->GetComponent<Slide>();
    if (Slide* s = slide.get()) slideGameObject = s->slideGameObject;
    myAnimator = AnimatorOn(gameObject());
    myPerson = OwnerPerson();
    LeaveBy(myPerson.get(), target);
    slideYPosCorrection = 25.0f;
    myUserControls = PlayerControlsOf(myPerson.get());
    // The handle is filled only for the player's passenger, so the lock, the audio source and both
    // clips stay unset for everybody else, and the later sound code tests for that.
    if (myUserControls) {
        LockPlayer(myPerson.get());
        userPassengerAudioSource = gameObject().GetComponent<engine::AudioSource>();
        jumpSlideClip = engine::AudioClip::Load(kJumpSlideClip);
        landClip = engine::AudioClip::Load(kLandClip);
    }
    terrainTransform = engine::World::Current().Find("TerrainAttachedObjects");
    hasJumped = false;
    // -1 marks a slide that has not begun; the Jump phase compares with exactly this value.
    slidingTime = -1.0f;
    rotationTime = 0.0f;
    if (engine::Animator* a = myAnimator.get()) a->SetFloat("Direction", 0.0f);
}

void JumpAndSlideBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    Slide* s = slide.get();
    float dt = engine::Time::deltaTime();
    switch (currentPhase) {
        case JumpAndSlidePhase::Rotate: {
            rotationTime += dt;
            if (rotationTime > 1.0f) {
                currentPhase = JumpAndSlidePhase::WaitSlide;
                break;
            }
            // The turn starts from the present rotation each frame while the fraction grows, so it
            // speeds up and closes: at 0.5 s half of the remaining angle is taken in a single
            // frame. The heading is the model's downward axis laid flat, and without a model the
            // body keeps its own.
            Quaternion now = transform().rotation();
            Quaternion down = slideGameObject ? Upright(-slideGameObject->transform().up(), now) : now;
            transform().SetRotation(Quaternion::Slerp(now, down, rotationTime));
            break;
        }
        case JumpAndSlidePhase::WaitSlide:
            // Testing and clearing the flag in the same step lets one person through at a time.
            // Without a Slide component the person stays in this phase.
            if (!s || !s->free) break;
            s->free = false;
            currentPhase = JumpAndSlidePhase::Jump;
            if (a) {
                a->SetInteger("IdleVariant", 0);
                a->SetTrigger("Jump");
            }
            if (EnabledPlayerControls(myPerson.get()) && userPassengerAudioSource && jumpSlideClip) {
                userPassengerAudioSource->SetClip(jumpSlideClip);
                // Loops through the jump and the slide until the landing clip replaces it on the
                // same source.
                userPassengerAudioSource->SetLoop(true);
                userPassengerAudioSource->Play();
            }
            break;
        case JumpAndSlidePhase::Jump: {
            // The trigger needs some frames to take effect; until the state is entered, the
            // normalized time would belong to another animation.
            if (!a || !InState(*a, "Jump")) break;
            float n = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
            // Past the middle the next person may start; hasJumped makes sure the flag is set
            // once, because by then somebody else may have taken it.
            if (!hasJumped && n > 0.5f) {
                hasJumped = true;
                if (s) s->free = true;
            }
            Vector3 p = transform().position();
            // The sinking speed grows with the square of the progress: 0.25 units per second at n
            // = 0.5 and 0.64 at 0.8.
            p.y -= n * n * dt;
            transform().SetPosition(p);
            if (n > 0.8f && slidingTime == -1.0f) {
                slidingTime = 0.0f;
                // Recorded after the sinking above, so the slide continues from where the body is
                // now and does not jump back up.
                slidingStartPosition = transform().position();
                currentPhase = JumpAndSlidePhase::Slide;
            }
            break;
        }
        case JumpAndSlidePhase::Slide:
            StepSlide();
            break;
        case JumpAndSlidePhase::Rise:
            UnlockPlayer(myPerson.get());
            // Raised once it has reached the ground; a trigger still pending would raise the
            // person again from whatever it does next.
            if (a) a->ResetTrigger("RaiseAfterSliding");
            completed = true;
            break;
    }
}

// Advances the slide by one frame. The far end and pitch of the model come from slideMeasure_,
// which is measured again only when the model, its component list, its placement or its renderer's
// local bounds change. If the model is gone the slide is skipped, and the Rise phase still unlocks
// the player and completes.
void JumpAndSlideBehavior::StepSlide() {
    engine::GameObject* model = slideGameObject.get();
    engine::Animator* a = myAnimator.get();
    if (!model) {
        currentPhase = JumpAndSlidePhase::Rise;
        return;
    }
    SlideMeasure& m = slideMeasure_;
    const bool same = m.model.get() == model && m.components == model->componentsRevision();
    // The stored renderer pointer is used only while the model and its component revision are
    // unchanged; otherwise it might point to a component that no longer exists.
    const engine::Renderer* r = same ? m.renderer : model->GetComponent<engine::Renderer>();
    engine::Bounds local = r ? r->localBounds() : engine::Bounds();
    if (!same || m.stamp != model->transform().worldStamp() || !engine::SameBits(m.local, local)) {
        m.model = model;
        m.components = model->componentsRevision();
        m.renderer = r;
        m.local = local;
        m.origin = m.end = model->transform().position();
        if (r) {
            engine::Bounds b = r->bounds();
            // Mirrors the model's origin through the centre of its bounds to get the opposite end:
            // with the origin at x = 2 and bounds from 2 to 8 the end is 2 + 8 - 2 = 8. The height
            // is left at 0 because it is set anew on each step. Without a renderer the end stays
            // at the origin.
            m.end = Vector3(b.min().x + b.max().x - m.origin.x, 0, b.min().z + b.max().z - m.origin.z);
        }
        m.pitch = model->transform().eulerAngles().x;
        // Taken after the reads above refreshed the placement: only a fresh stamp moves with
        // the next change.
        m.stamp = model->transform().worldStamp();
    }
    Vector3 end = m.end;
    float pitch = m.pitch;
    // Progress runs from 0 to 1 whatever the slide's length, as the rate depends on the pitch
    // alone: at 290 degrees it is 5 / 7 per second, so a frame of 0.02 s adds about 0.014.
    slidingTime += engine::Time::deltaTime() * SlideRate(pitch);
    float t = slidingTime;
    float ground = terrainTransform ? terrainTransform->transform().position().y : 0.0f;
    end.y = SlideHeight(t, pitch, ground, slideYPosCorrection);
    transform().SetPosition(Vector3::Lerp(slidingStartPosition, end, t));
    if (a) a->SetFloat("Direction", pitch - 270.0f);
    // Holds on each remaining step, so the trigger is set repeatedly and can still be pending at
    // the end, which is why the Rise phase resets it.
    if (t > 0.85f) {
        if (a) a->SetTrigger("RaiseAfterSliding");
        if (EnabledPlayerControls(myPerson.get())) PlayOnceOn(userPassengerAudioSource.get(), landClip);
    }
    if (t > 1.0f) currentPhase = JumpAndSlidePhase::Rise;
}

void JumpAndSlideBehavior::SafelyDestroy() {
    if (!completed) {
        Slide* s = slide.get();
        // Jump without hasJumped is exactly the span in which this person holds the slide. In
        // other phases a cleared flag belongs to somebody else and must not be touched.
        if (currentPhase == JumpAndSlidePhase::Jump && !hasJumped && s && !s->free) s->free = true;
        if (engine::Animator* a = myAnimator.get()) a->ResetTrigger("RaiseAfterSliding");
        UnlockPlayer(myPerson.get());
    }
    QuorvinBehavior::SafelyDestroy();
}

// --- JumpDown

void JumpDownBehavior::Start() {
    completed = false;
    currentPhase = JumpDownPhase::Rotate;
    if (engine::GameObject* o = DescentObject(target, "JumpPlace")) jumpPlace = o->GetComponent<JumpPlace>();
    if (JumpPlace* j = jumpPlace.get()) jumpPlaceGameObject = j->jumpPlaceGameObject;
    myAnimator = AnimatorOn(gameObject());
    myPerson = OwnerPerson();
    LeaveBy(myPerson.get(), target);
    myUserControls = PlayerControlsOf(myPerson.get());
    isUserPassenger = myPerson && dynamic_cast<UserPassenger*>(myPerson.get());
    if (isUserPassenger) {
        LockPlayer(myPerson.get());
        userPassengerAudioSource = gameObject().GetComponent<engine::AudioSource>();
        landClip = engine::AudioClip::Load(kLandClip);
    }
    hasJumped = false;
    rotationTime = 0.0f;
    if (engine::Animator* a = myAnimator.get()) a->SetFloat("Direction", 0.0f);
    // The player claims the place at once, so others find it taken while he turns. Gravity goes
    // off so that he does not drop while he is moved over the spot; LetFall turns it on again.
    if (isUserPassenger) {
        if (JumpPlace* j = jumpPlace.get()) j->free = false;
        if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) body->useGravity = false;
    }
}

void JumpDownBehavior::Update() {
    engine::Animator* a = myAnimator.get();
    JumpPlace* j = jumpPlace.get();
    switch (currentPhase) {
        case JumpDownPhase::Rotate: {
            rotationTime += engine::Time::deltaTime();
            // Cleared anew each frame, because a person already in mid-jump sets the flag when
            // passing 0.4 and would let the next one in ahead of the player.
            if (isUserPassenger && j) j->free = false;
            if (rotationTime > 0.5f) {
                currentPhase = JumpDownPhase::Wait;
                break;
            }
            // Scales the half second to a fraction from 0 to 1: 0.25 s gives 0.5.
            float f = 2.0f * rotationTime;
            Quaternion now = transform().rotation();
            if (engine::GameObject* place = jumpPlaceGameObject.get())
                transform().SetRotation(Quaternion::Slerp(now, Upright(place->transform().forward(), now), f));
            if (isUserPassenger && j) {
                Vector3 here = transform().position();
                Vector3 spot = j->transform().position();
                // Only x and z move towards the place; the player keeps his own height.
                transform().SetPosition(Vector3::Lerp(here, Vector3(spot.x, here.y, spot.z), f));
            }
            break;
        }
        case JumpDownPhase::Wait:
            // Others wait for the flag, while the player goes on even though he has cleared it
            // himself. Without a JumpPlace nobody leaves this phase.
            if (!j || !(j->free || isUserPassenger)) break;
            j->free = false;
            currentPhase = JumpDownPhase::Jump;
            if (a) {
                a->SetInteger("IdleVariant", 0);
                a->SetTrigger("JumpDown");
            }
            break;
        case JumpDownPhase::Jump: {
            if (!a || !InState(*a, "JumpDown")) break;
            float n = a->GetCurrentAnimatorStateInfo(0).normalizedTime;
            if (isUserPassenger && !hasJumped && j) j->free = false;
            // Tested before the 0.6 mark, so even a long frame that passes both marks lets the
            // body fall and returns the place before the phase changes.
            if (!hasJumped && n > 0.4f) {
                LetFall();
                hasJumped = true;
                if (j) j->free = true;
            }
            if (n > 0.6f) {
                if (EnabledPlayerControls(myPerson.get())) PlayOnceOn(userPassengerAudioSource.get(), landClip);
                currentPhase = JumpDownPhase::Rise;
            }
            break;
        }
        case JumpDownPhase::Rise:
            UnlockPlayer(myPerson.get());
            // Reads whatever state the base layer is in, without checking its name; with no
            // animator there is nothing to wait for.
            if (!a || a->GetCurrentAnimatorStateInfo(0).normalizedTime > 0.8f) completed = true;
            break;
    }
}

void JumpDownBehavior::LetFall() {
    if (auto* c = gameObject().GetComponent<engine::CapsuleCollider>()) c->isTrigger = false;
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) body->useGravity = true;
}

void JumpDownBehavior::SafelyDestroy() {
    if (!completed) {
        JumpPlace* j = jumpPlace.get();
        // Replaced between taking the place and the 0.4 mark, the body must be given to physics
        // here, or it would hang at the exit, and the place must be freed for the next person.
        if (currentPhase == JumpDownPhase::Jump && !hasJumped && j && !j->free) {
            LetFall();
            j->free = true;
        }
        UnlockPlayer(myPerson.get());
    }
    QuorvinBehavior::SafelyDestroy();
}
