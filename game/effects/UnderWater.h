#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class AudioLowPassFilter;
class AudioSource;
}  // namespace engine

// The look and sound under water for the player's camera ("UserCamera"): while the
// camera is below the water plane "Water", the blur quad shows, the sound is muffled, the
// fog closes in and the under-water loop plays. Added by the death sequences by water.
class UnderWater : public engine::Component {
public:
    engine::Handle<engine::AudioSource> waterSource;
    engine::Handle<engine::GameObject> waterLink;
    engine::Handle<engine::GameObject> blurQuadGO;
    engine::Handle<engine::AudioLowPassFilter> lowPass;
    float originalFogDensity = 0.0f;
    engine::Color originalFogColor;

protected:
    void Start() override;
    void Update() override;
};
