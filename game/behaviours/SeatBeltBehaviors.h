#pragma once
#include "engine/audio/AudioSource.h"
#include "game/behaviours/GestureBehavior.h"

namespace engine {
class Animator;
}

// "FastenSeatBelt": after a short delay (none for the player) triggers the gesture, marks
// the belt fastened at once and completes on the first frame after the animation. The
// player hears the belt once and has its controls locked meanwhile.
class FastenSeatBeltBehavior : public GestureBehavior {
public:
    FastenSeatBeltBehavior() : FastenSeatBeltBehavior("FastenSeatBelt", true) {}

    // Fields in the order the game knows them.
    bool completeAfterMoving = false;
    engine::Handle<Person> myCharacter;
    engine::Handle<engine::Animator> animator;
    float movementDelay = 0.0f;
    float timeSinceFree = 0.0f;
    engine::Handle<engine::AudioSource> myAudioSource;
    bool playedOnce = false;

protected:
    FastenSeatBeltBehavior(const char* animationName, bool fastens) : animationName_(animationName), fastens_(fastens) {}
    void Start() override;
    void Update() override;

private:
    const char* animationName_;
    bool fastens_;
};

// "UnfastenSeatBelt": the same gesture backwards; crew members do not wait, and the belt
// reads open only once the animation is over.
class UnfastenSeatBeltBehavior : public FastenSeatBeltBehavior {
public:
    UnfastenSeatBeltBehavior() : FastenSeatBeltBehavior("UnfastenSeatBelt", false) {}
};
