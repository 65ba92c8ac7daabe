/*
 * Shared steps for character behaviours: reading and culling animators, turning a body, widening
 * it, playing gesture sounds, passing on news of exits, showing subtitles and locking the player's
 * controls. Some functions are pairs whose caller carries state from one to the other: WidenBody's
 * radius goes to NarrowBody, and GestureSound's source and flag go to EndGestureSound. Managers
 * and the player are looked up on each call, and when one is missing the helper does nothing or
 * returns a fallback.
 */
#include "game/behaviours/BehaviorSupport.h"

#include <cmath>
#include <utility>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/CachedFind.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/common/Utils.h"
#include "game/interface/SubtitleManager.h"
#include "game/services/DunmereLogger.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"

float NoAnimDistance() {
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    return sm ? sm->noAnimDistance : 0.0f;
}

void CullAnimator(engine::Animator& animator, const engine::GameObject* user, const engine::GameObject& self,
                  float range) {
    bool far = user && Utils::FloorDistance(user->transform().position(), self.transform().position()) > range;
    // An animator in the middle of a transition stays on until a later call finds it settled, so
    // it is not stopped between two states. Without a user nothing counts as far, and the animator
    // is on.
    if (far && !animator.IsInTransition(0)) animator.SetEnabled(false);
    else animator.SetEnabled(true);
}

// Switches the animator back on because CullAnimator may have disabled it. Returns null when the
// object has none.
engine::Animator* AnimatorOn(engine::GameObject& object) {
    engine::Animator* a = object.GetComponent<engine::Animator>();
    if (a) a->SetEnabled(true);
    return a;
}

// Fills both handles for NarrowBody and returns the capsule's radius from before the change, or 0
// without a capsule. Calling it again before NarrowBody would return the widened radius as the
// original.
float WidenBody(engine::GameObject& self, engine::Handle<engine::NavMeshObstacle>& obstacle,
                engine::Handle<engine::CapsuleCollider>& capsule, float obstacleRadius, float capsuleRadius) {
    obstacle = self.GetComponent<engine::NavMeshObstacle>();
    capsule = self.GetComponent<engine::CapsuleCollider>();
    if (engine::NavMeshObstacle* o = obstacle.get()) o->radius = obstacleRadius;
    float original = 0.0f;
    if (engine::CapsuleCollider* c = capsule.get()) {
        original = c->radius;
        c->radius = capsuleRadius;
    }
    return original;
}

void NarrowBody(engine::Handle<engine::NavMeshObstacle>& obstacle, engine::Handle<engine::CapsuleCollider>& capsule,
                float originalCapsuleRadius) {
    // The obstacle's earlier radius is not saved by WidenBody, so it goes back to this fixed
    // value; only the capsule gets its own radius back.
    if (engine::NavMeshObstacle* o = obstacle.get()) o->radius = 0.2f;
    if (engine::CapsuleCollider* c = capsule.get()) c->radius = originalCapsuleRadius;
}

bool InState(const engine::Animator& animator, std::string_view state) {
    return animator.GetCurrentAnimatorStateInfo(0).IsName(state);
}

bool Settled(const engine::Animator& animator) { return !animator.IsInTransition(0); }

// The cached answers belong to the old name. Clearing layer_ makes the next In call throw them
// away.
void StateName::Set(std::string name) {
    name_ = std::move(name);
    layer_ = nullptr;
    lastState_ = -1;
}

// Answers whether the animator's current state on layer 0 has this name, asking the layer only
// once per state and remembering the answer for later calls.
bool StateName::In(const engine::Animator& animator) {
    const engine::AnimatorStateInfo s = animator.GetCurrentAnimatorStateInfo(0);
    if (!s.layer || s.state < 0 || s.state >= int(s.layer->states.size())) return false;
    // State indices mean something only within their layer, so a different layer starts an empty
    // cache.
    if (s.layer != layer_) {
        layer_ = s.layer;
        named_.assign(s.layer->states.size(), 0);
        lastState_ = -1;
    }
    // Shortcut for an animator that is still in the state of the last call. A reset lastState_ of
    // -1 cannot match, as negative states were turned away above.
    if (s.state == lastState_) return lastNamed_;
    // 0 means not asked yet, 1 means the name does not match and 2 means it does.
    std::uint8_t& named = named_[std::size_t(s.state)];
    if (!named) named = s.layer->StateIsNamed(s.state, name_) ? 2 : 1;
    lastState_ = s.state;
    lastNamed_ = named == 2;
    return lastNamed_;
}

// Busy lasts while the awaited state plays and through any transition, so the blend out of it
// counts as well. After that the flag alone picks between Complete and Act.
AnimationStep PollAnimation(const engine::Animator& animator, std::string_view awaited, bool completeAfterMoving) {
    if (InState(animator, awaited) || !Settled(animator)) return AnimationStep::Busy;
    return completeAfterMoving ? AnimationStep::Complete : AnimationStep::Act;
}

float SignedAngleTo(const engine::Transform& body, engine::Vector3 goal) {
    engine::Vector3 to = goal - body.position();
    // A goal straight above, below or at the body has no heading, so it counts as already faced.
    if (std::abs(to.x) < 1e-6f && std::abs(to.z) < 1e-6f) return 0.0f;
    // The x-before-z order measures the angle from +z towards +x: a goal offset by (1, 0, 0) gives
    // 90 degrees.
    float heading = std::atan2(to.x, to.z) * engine::Mathf::Rad2Deg;
    return engine::Mathf::DeltaAngle(Utils::Heading(body.rotation()), heading);
}

// Meant to be called repeatedly until it returns true. It returns false while an animated turn is
// playing or blending and on the call that starts one, so the angle is not measured again in
// mid-turn.
bool TurnToHeading(engine::Animator* animator, engine::Transform& body, engine::Vector3 goal) {
    if (animator && animator->isActiveAndEnabled() && (InState(*animator, "TurnOnSpot") || !Settled(*animator)))
        return false;
    return TurnBy(animator, body, SignedAngleTo(body, goal)) != Turn::OnSpot;
}

// Picks the kind of turn from the size of d in degrees. With a running animator 60 is left to the
// animation and 30 is rotated at once; 4 counts as facing and leaves the body alone. Without one,
// 60 is rotated at once too.
Turn TurnBy(engine::Animator* animator, engine::Transform& body, float d) {
    bool animated = animator && animator->isActiveAndEnabled();
    if (std::abs(d) > 40.0f && animated) {
        animator->SetFloat("Direction", d);
        return Turn::OnSpot;
    }
    // Clears the value an earlier OnSpot turn left in the animator.
    if (animated) animator->SetFloat("Direction", 0.0f);
    if (std::abs(d) <= 5.0f) return Turn::Facing;
    body.Rotate(engine::Vector3::up(), d, engine::Space::World);
    return Turn::AtOnce;
}

// Reuses the object's own audio source at any distance. A new one is added only when the player is
// less than 5 away across the floor; otherwise the result is null and there is no sound to play.
// The added flag must be kept for EndGestureSound.
engine::AudioSource* GestureSound(engine::GameObject& self, std::string_view clip, float volume, bool& added) {
    added = false;
    engine::AudioSource* source = self.GetComponent<engine::AudioSource>();
    if (!source) {
        engine::GameObject* user = self.world().FindWithTag("Player");
        if (!user || Utils::FloorDistance(user->transform().position(), self.transform().position()) >= 5.0f)
            return nullptr;
        source = self.AddComponent<engine::AudioSource>();
        source->SetSpatialBlend(1.0f);
        source->SetMaxDistance(15.0f);
        added = true;
    }
    source->SetClip(engine::AudioClip::Load(clip));
    source->SetLoop(false);
    source->SetVolume(volume);
    return source;
}

void EndGestureSound(engine::AudioSource* source, bool added) {
    if (!source) return;
    // Only a source that GestureSound created is destroyed. One the object already had stays and
    // is set to full volume, not to the volume it had before.
    if (added) source->world().Destroy(source);
    else source->SetVolume(1.0f);
}

engine::Vector3 CabinFront(engine::Vector3 from) {
    // Asked by every person in the aisle each frame; the marker itself hardly ever changes.
    static engine::CachedFind findFront("AircraftFront");
    engine::GameObject* front = findFront(engine::World::Current());
    // The cabin is taken to run along z, so only z is compared: a marker at z = -10 seen from z =
    // 0 gives (0, 0, -1). A missing marker or an equal z gives +z.
    return front && front->transform().position().z < from.z ? engine::Vector3(0, 0, -1) : engine::Vector3(0, 0, 1);
}

void LeaveBy(Person* person, const std::string& exit) {
    if (!person) return;
    person->chosenExit = exit;
    person->currentAisles.clear();
}

void PassUnusableExits(const Person& person, engine::Vector3 center, float radius) {
    // With nothing to pass on, the physics query is skipped.
    if (person.unusableExits.empty()) return;
    for (auto& c : engine::Physics().OverlapSphere(center, radius)) {
        engine::Collider* collider = c.get();
        // The Person is looked up on the collider's own object, and anything without one is
        // ignored.
        Person* other = collider ? collider->gameObject().GetComponent<Person>() : nullptr;
        if (other && other != &person) other->ListenUnusableExits(person.unusableExits);
    }
}

void ShowBehaviorSubtitle(const std::string& italian, const std::string& other) {
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    SubtitleManager* line = SubtitleManager::subtitleManagerInstance.get();
    if (!sm || !sm->useSubtitles || !line) return;
    // There are two texts only, so each language other than Italian gets the second.
    line->StartNewSubtitle(sm->subtitleLanguage == QuorvinEnums::QuorvinSupportedLanguages::Italiano ? italian : other);
}

void LogWrongDirection() {
    DunmereLogger* logger = DunmereLogger::loggerInstance.get();
    engine::GameObject* user = engine::World::Current().FindWithTag("Player");
    // The event records where the player stands, so without a player nothing is logged.
    if (!logger || !user) return;
    engine::Vector3 p = user->transform().position();
    logger->AddLogEvent(
        DunmereNonFatalErrorLogEventType(engine::DateTime::Now(), p.x, p.y, p.z, NonFatalErrorCause::WrongDirection));
}

// Returns null for anyone who is not a UserPassenger, which lets LockPlayer and UnlockPlayer be
// called for any person and affect only the player.
UserControls* EnabledPlayerControls(const Person* person) {
    if (!person || !dynamic_cast<const UserPassenger*>(person)) return nullptr;
    UserControls* controls = person->gameObject().GetComponent<UserControls>();
    // Controls that are switched off count as absent, so locking and unlocking leave them
    // untouched.
    return controls && controls->enabled() ? controls : nullptr;
}

void LockPlayer(const Person* person) {
    if (UserControls* c = EnabledPlayerControls(person)) c->DisableInteraction(false);
}

void UnlockPlayer(const Person* person) {
    if (UserControls* c = EnabledPlayerControls(person)) c->EnableInteraction();
}
