#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
class GameObject;
}

// What the gestures that inflate the worn life vest share (alone, or ending a passage through
// an exit): the worn vest's model, which swells along the gesture, and the inflation sound.
class VestInflation {
public:
    // Fields in the order the game knows them.
    engine::Handle<engine::SkinnedMeshRenderer> lifeVestNeck;
    engine::Handle<engine::AudioSource> myAudioSource;
    bool removeAudioSource = false;

protected:
    // The worn vest below `self` (may be absent) and the sound, ready to play.
    void TakeVest(engine::GameObject& self);
    // The vest shows full and the sound is given back: once, at the end of the gesture or
    // when it is cut short.
    void FillVest();
};
