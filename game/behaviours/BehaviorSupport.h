#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
class AudioSource;
class CapsuleCollider;
class GameObject;
class NavMeshObstacle;
class Transform;
}  // namespace engine
class Person;
class UserControls;

namespace behavior_detail {
constexpr bool NamedAsBehavior(std::string_view n) {
    constexpr std::string_view suffix = "Behavior";
    return n.size() > suffix.size() && n.substr(n.size() - suffix.size()) == suffix;
}
}  // namespace behavior_detail

// Registers an atomic behaviour with the factory (by its class name) and checks, at compile
// time, that it is a QuorvinBehavior named after the behaviour with "Behavior" appended.
#define CABINDRILL_BEHAVIOR(Type)                                                                   \
    static_assert(std::is_base_of_v<QuorvinBehavior, Type>, #Type " must derive from QuorvinBehavior"); \
    static_assert(::behavior_detail::NamedAsBehavior(#Type),                                         \
                  #Type ": a behaviour class is named after the behaviour with \"Behavior\" appended"); \
    CABINDRILL_COMPONENT(Type)

// The idle pose parameter, set every frame by whoever waits in a row or walks the aisle:
// by id, since a name is hashed and compared on each call.
inline constexpr int kIdleVariantId = engine::AnimatorHash("IdleVariant");

// The scenario manager's noAnimDistance, 0 without a manager.
float NoAnimDistance();

// Animation culling shared by the standing behaviours: beyond `range` from the player
// (floor distance) the animator goes off unless a transition runs on layer 0; within it,
// on again.
void CullAnimator(engine::Animator& animator, const engine::GameObject* user, const engine::GameObject& self,
                  float range);

// The object's animator, switched on (null when it has none).
engine::Animator* AnimatorOn(engine::GameObject& object);

// --- standing wide at a spot

// Takes the object's obstacle and capsule and widens them (each may be absent), so the flow
// goes round the person; gives the capsule's radius before (0 without a capsule).
float WidenBody(engine::GameObject& self, engine::Handle<engine::NavMeshObstacle>& obstacle,
                engine::Handle<engine::CapsuleCollider>& capsule, float obstacleRadius, float capsuleRadius);
// Gives the width back: the obstacle its walking radius, the capsule its saved one.
void NarrowBody(engine::Handle<engine::NavMeshObstacle>& obstacle, engine::Handle<engine::CapsuleCollider>& capsule,
                float originalCapsuleRadius);

// --- waiting for an animation (layer 0)

// The current state of layer 0 is `state` (short name or sub-machine path).
bool InState(const engine::Animator& animator, std::string_view state);
// No transition runs on layer 0.
bool Settled(const engine::Animator& animator);
// InState for one name, its answer kept for each state of the layer it met: a behaviour
// waiting to play its animation asks every frame. A controller is never changed once read,
// and the world's animation system keeps each one it loaded while the world lives.
class StateName {
public:
    void Set(std::string name);
    bool In(const engine::Animator& animator);

private:
    std::string name_;
    const engine::AnimatorLayer* layer_ = nullptr;
    // The state asked of last and its answer: the asker mostly waits in one state for many
    // frames, and the answers per state are a heap block of their own.
    int lastState_ = -1;
    bool lastNamed_ = false;
    std::vector<std::uint8_t> named_;  // per state: 0 not asked yet, 1 not so named, 2 so named
};

// One frame of the trigger-then-wait skeleton: Busy while the awaited state plays or a
// transition runs; Complete on the first settled frame after the parameter was set
// (`completeAfterMoving`); otherwise Act: the behaviour sets its parameter now.
enum class AnimationStep { Busy, Complete, Act };
AnimationStep PollAnimation(const engine::Animator& animator, std::string_view awaited, bool completeAfterMoving);

// --- turning to a goal

// Signed floor angle in degrees (-180..180, positive to the right) from the body's heading
// to the direction of `goal`.
float SignedAngleTo(const engine::Transform& body, engine::Vector3 goal);

// One frame of the turn before an action: above 40 degrees the person turns on the spot by
// animation ("Direction" = d, then waits while "TurnOnSpot" or a transition runs); above 5
// it turns at once ("Direction" 0); within 5 it faces the goal. True when it faces the goal
// (after an instant turn too). Without an animator every turn is instant.
bool TurnToHeading(engine::Animator* animator, engine::Transform& body, engine::Vector3 goal);

// The turn itself by a signed angle d (degrees, positive to the right), for behaviours that
// wait on the turn-on-spot state themselves: OnSpot sets "Direction" to d, AtOnce rotates
// the body by d ("Direction" 0), Facing (within 5 degrees) only sets "Direction" to 0.
enum class Turn { OnSpot, AtOnce, Facing };
Turn TurnBy(engine::Animator* animator, engine::Transform& body, float d);

// --- gesture sounds

// The source of a gesture sound, its clip set (loop off, not yet playing): the person's own,
// or, when it has none and the player is within 5 m, a positional one added for the gesture
// (`added` true); null when the gesture is silent.
engine::AudioSource* GestureSound(engine::GameObject& self, std::string_view clip, float volume, bool& added);
// Gives the source back: an added one is removed, the person's own gets volume 1.
void EndGestureSound(engine::AudioSource* source, bool added);

// --- the cabin

// The unit vector along the cabin's long axis toward its front ("AircraftFront"), seen from
// `from`; +z when the scene has no front marker.
engine::Vector3 CabinFront(engine::Vector3 from);
// The person sets out through `exit`: its chosen exit, and it no longer stands in any aisle.
void LeaveBy(Person* person, const std::string& exit);
// Everybody with a collider inside the sphere learns the person's unusable exits.
void PassUnusableExits(const Person& person, engine::Vector3 center, float radius);

// --- what behaviours tell the player

// Starts a behaviour's own subtitle when subtitles are on and the scene has a subtitle
// line: the Italian text for Italiano, the other text for any other language.
void ShowBehaviorSubtitle(const std::string& italian, const std::string& other);
// Logs a non-fatal WrongDirection against the player (at the player's position), when the
// scene has a logger.
void LogWrongDirection();

// --- the player's controls

// The player's controls when `person` is the player's passenger and they are switched on;
// null otherwise (the lock rule of the behaviours that move the player's body).
UserControls* EnabledPlayerControls(const Person* person);
void LockPlayer(const Person* person);
void UnlockPlayer(const Person* person);
