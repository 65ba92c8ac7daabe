#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
}
class RedirectCollider;

// "CalmDownAndRedirect": stands at the zone "RedirectCollider" + `target` and, while the
// player is inside it, points the other way and tells the player (voice, subtitle and a
// WrongDirection error, once per stay). Never completes.
class CalmDownAndRedirectBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    engine::Handle<Person> myCharacter;
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::AudioSource> myAudioSource;
    bool playedOnceR = false;
    engine::Handle<RedirectCollider> redirectCollider;
    engine::AudioClipRef redirectClip;

protected:
    void Start() override;
    void Update() override;
};

// "IdleWithLifeVestAndRedirect": the same message from a passenger standing with the life
// vest on, who glides onto the zone's standing place within a second.
class IdleWithLifeVestAndRedirectBehavior : public QuorvinBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them.
    engine::Handle<Person> myCharacter;
    engine::Handle<engine::Animator> animator;
    engine::Handle<engine::AudioSource> myAudioSource;
    bool playedOnce = false;
    engine::Handle<engine::CapsuleCollider> myCapsuleCollider;
    float originalCapsuleRadius = 0.0f;
    engine::Handle<RedirectCollider> redirectCollider;
    float time = 0.0f;
    engine::Vector3 rPos;
    engine::Quaternion rRot;

protected:
    void Start() override;
    void Update() override;
};
