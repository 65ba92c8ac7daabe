#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/behaviours/VestInflation.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/QuorvinBehavior.h"

namespace engine {
class Animator;
}

// The vest models below a character (each may be absent).
namespace life_vest {
inline constexpr const char* kPouchPath =
    "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/Bip001 R Forearm/"
    "Bip001 R Hand/LifeVest_Pouch";
inline constexpr const char* kHandPath =
    "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/Bip001 R UpperArm/Bip001 R Forearm/"
    "Bip001 R Hand/LifeVest";
inline constexpr const char* kNeckPath = "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/LifeVest";
// The worn vest swells along an inflation gesture at normalised time n: deflated (blend
// shape 0 at 100) until a third, inflated (0) from two thirds on.
void Swell(engine::SkinnedMeshRenderer* vest, float n);
}  // namespace life_vest

// What the two reaches under the seat for the vest share: the person sits down first (as its
// animator knows it), then triggers the gesture, and is done on the first settled frame after
// it has played.
class UnderSeatVestBehavior : public QuorvinBehavior {
public:
    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<engine::Animator> myAnimator;
    engine::Handle<Person> myPerson;
    engine::Handle<UserControls> myUserControls;

protected:
    // The opening of the start step: the animator on, out of any idle variant, and the person.
    void TakePerson();
    void Update() override;
    // The gesture plays now (and does its frame's work while it does).
    virtual bool Gesturing(const engine::Animator& animator) = 0;
    virtual void Trigger(engine::Animator& animator) = 0;
    // The gesture has played: give back what it took.
    virtual void Finish() = 0;
};

// "TakeAndWearLifeVest": sits down when needed, takes the vest from under the seat and puts
// it on (pouch, vest in hand, worn vest shown along the gesture). Crew put it on at once.
// Ended early, the person wears the vest all the same.
class TakeAndWearLifeVestBehavior : public UnderSeatVestBehavior {
public:
    // Fields in the order the game knows them, after the reach's.
    engine::Handle<engine::GameObject> lifeVestPouch;
    engine::Handle<engine::GameObject> lifeVestHand;
    engine::Handle<engine::GameObject> lifeVestNeck;
    engine::Handle<engine::AudioSource> myAudioSource;
    bool removeAudioSource = false;

    void SafelyDestroy() override;

protected:
    void Start() override;
    bool Gesturing(const engine::Animator& animator) override;
    void Trigger(engine::Animator& animator) override;
    void Finish() override { Wear(); }

private:
    void Wear();
};

// "TryTakingLifeVest": the same gesture in vain: no vest, nothing changes on the person.
class TryTakingLifeVestBehavior : public UnderSeatVestBehavior {
public:
    void SafelyDestroy() override;

protected:
    void Start() override;
    bool Gesturing(const engine::Animator& animator) override;
    void Trigger(engine::Animator& animator) override;
    void Finish() override;
};

// "InflateLifeVest": inflates the worn vest in the posture found at the start (seated, in
// the seat row, standing). Ended early, the vest shows and counts as inflated.
class InflateLifeVestBehavior : public QuorvinBehavior, public VestInflation {
public:
    // Fields in the order the game knows them, before the vest's.
    bool completeAfterMoving = false;
    engine::Handle<engine::Animator> myAnimator;
    std::string animationName;
    engine::Handle<Person> myPerson;
    engine::Handle<UserControls> myUserControls;

    void SafelyDestroy() override;

protected:
    void Start() override;
    void Update() override;

private:
    void Inflated();
};
