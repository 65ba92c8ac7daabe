#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/StandingBehavior.h"

namespace engine {
class Animator;
class NavMeshObstacle;
}  // namespace engine

// What the two exit standers share: they take the "AislePlace" of the exit named by
// `target` within their first second, stand wide there, and speak when the player comes
// close in their own way. Never complete.
class ExitStanderBehavior : public StandingBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them, after the stance's.
    engine::Handle<engine::NavMeshObstacle> obstacle;
    engine::Handle<engine::CapsuleCollider> capsule;
    float originalCapsuleRadius = 0.0f;
    engine::Handle<engine::AudioSource> myAudioSource;
    engine::Handle<Person> myPerson;
    engine::Handle<engine::GameObject> aislePlace;

protected:
    ExitStanderBehavior(const char* poseBool) : poseBool_(poseBool) {}
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    virtual std::string ClipPath() const = 0;
    // During the first second: hold the pose.
    virtual void HoldPose(engine::Animator& animator) = 0;
    // The player is close in the way that starts the voice.
    virtual bool Approached(float distance, float angle, engine::Vector3 player) const = 0;
    // The voice starts now (it is not playing).
    virtual void Speak();

private:
    const char* poseBool_;
};

// "HesitateAtExit": a frightened passenger at the exit who speaks when the player walks
// right up to it.
class HesitateAtExitBehavior : public ExitStanderBehavior {
public:
    HesitateAtExitBehavior() : ExitStanderBehavior("HesitatingAtExit") {}

protected:
    std::string ClipPath() const override;
    void HoldPose(engine::Animator& animator) override;
    bool Approached(float distance, float angle, engine::Vector3 player) const override;
};

// "CheckDoorBlockedByCarts": warns the approaching player that this exit is blocked and
// points to the opposite one while it says so. The level 2 script silences it (`noPlay`).
class CheckDoorBlockedByCartsBehavior : public ExitStanderBehavior {
public:
    CheckDoorBlockedByCartsBehavior() : ExitStanderBehavior("BlockedExit") {}
    void SafelyDestroy() override;

    bool noPlay = false;

protected:
    void Start() override;
    void Update() override;
    std::string ClipPath() const override { return "Sounds/DunmereSounds/LV6/English/NP_BlockingCarts"; }
    void HoldPose(engine::Animator& animator) override;
    bool Approached(float distance, float angle, engine::Vector3 player) const override;
    void Speak() override;
};
