#pragma once
#include <string>

#include "engine/animation/AnimatorHooks.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "game/behaviours/GestureBehavior.h"

namespace engine {
class Animator;
}

// "Push": shoves the person beside or ahead and is told off by a sound a second after the
// shove begins. A passenger carrying luggage keeps the bag's hand where it was.
class PushBehavior : public AnimatedGestureBehavior, public engine::AnimatorIKHandler {
public:
    // Fields in the order the game knows them, after the gesture's.
    std::string triggerName;
    engine::Handle<engine::AudioSource> myAudioSource;
    bool hasClipToPlay = false;
    engine::Vector3 originalHandPosition;
    engine::Quaternion originalHandRotation;

    static constexpr const char* kRightHandPath =
        "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/"
        "Bip001 R Forearm/Bip001 R Hand";

protected:
    void Start() override;
    void Update() override;
    void OnAnimatorIK(engine::Animator& animator) override;

private:
    bool holdsHand_ = false;
    float soundIn_ = -1.0f;  // seconds until the sound, -1 while none is due
};

// "Lean": rises from the seat to look over to one side, then sits back.
class LeanBehavior : public AnimatedGestureBehavior {
protected:
    void Start() override;
    void Update() override;

private:
    int variant_ = 5;
};
