#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/common/Fader.h"

class WaterSource;

// The water jets of an effect (the water sources of its object and its active
// descendants), ramped together from off to the strengths they were built with, once.
struct WaterJetRamp {
    std::vector<engine::Handle<WaterSource>> effects;
    std::vector<float> startIntensities;
    Utility::Fader effectFader;
    bool playTriggered = false;  // a stopped effect does not start over

    // Takes the jets with their strengths and switches them off.
    void Collect(engine::GameObject& root);
    // Starts the ramp over the given seconds; false when it was started before.
    bool Play(float seconds);
    // Every jet at the ramp's share of its full strength.
    void Apply();
};
