#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "game/behaviours/GestureBehavior.h"

namespace engine {
class Animator;
}

// "SitDown": sits down where the person stands (on the seat block or on the aisle);
// seated once the animation is over.
class SitDownBehavior : public AnimatedGestureBehavior {
protected:
    void Start() override;
    void Update() override;
};

// "StandUp": stands up from the seat after a short delay. With the belt fastened the
// person only tries (and is told off by a sound) and stays seated and belted; on the aisle
// the seat is given up at once.
class StandUpBehavior : public AnimatedGestureBehavior {
public:
    void SafelyDestroy() override;

    // Fields in the order the game knows them, after the gesture's.
    float movementDelay = 0.0f;
    float timeSinceFree = 0.0f;
    engine::Handle<engine::AudioSource> myAudioSource;
    bool hasClipToPlay = false;

    bool Fastened() const { return animationName == "StandUpFastened"; }

protected:
    void Start() override;
    void Update() override;

private:
    void ResetPose();
    float timeFromStart_ = 0.0f;
};
