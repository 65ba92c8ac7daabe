/*
 * Compares the camera's height with the water plane every frame and switches fog, blur, filter and
 * sound to match. Start builds the sound source and filter and saves the fog, which is why it must
 * run before the first change of fog. Update first has to find the water plane, and does nothing
 * else until it has.
 */
#include "game/effects/UnderWater.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"
#include "game/common/Utility.h"

CABINDRILL_COMPONENT(UnderWater);

namespace {
constexpr float kOpenCutoff = 20000.0f;
constexpr float kMuffledCutoff = 500.0f;
}  // namespace

void UnderWater::Start() {
    auto& world = engine::World::Current();
    engine::GameObject* holder = world.CreateGameObject("WaterAudioSource", &transform());
    // Sits at the camera itself, being its child with no offset.
    holder->transform().SetLocalPosition({0, 0, 0});
    auto* source = holder->AddComponent<engine::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetSpatialBlend(0);
    source->SetClip(engine::AudioClip::Load("Sounds/Water/UnderWater"));
    source->SetLoop(true);
    waterSource = source;

    auto* filter = gameObject().AddComponent<engine::AudioLowPassFilter>();
    filter->SetCutoffFrequency(kOpenCutoff);
    // Stays off until the first frame under water.
    filter->SetEnabled(false);
    lowPass = filter;

    auto& fog = engine::RenderSettings::Current();
    // These values are written back on every frame above water, so fog changes made elsewhere
    // after this point do not last while this component runs.
    originalFogDensity = fog.fogDensity;
    originalFogColor = fog.fogColor;
}

void UnderWater::Update() {
    // The search is repeated each frame while there is no plane, so water that appears late is
    // still picked up. The effects begin on the frame after it is found.
    if (!waterLink) {
        waterLink = engine::World::Current().Find("Water");
        if (engine::Transform* quad = transform().FindDirectChild("BlurQuad")) blurQuadGO = &quad->gameObject();
        return;
    }
    auto& fog = engine::RenderSettings::Current();
    // World heights are compared, and a camera exactly level with the plane counts as above it.
    bool under = transform().position().y < waterLink->transform().position().y;
    if (blurQuadGO) blurQuadGO->SetActive(under);
    if (lowPass) {
        lowPass->SetCutoffFrequency(under ? kMuffledCutoff : kOpenCutoff);
        lowPass->SetEnabled(under);
    }
    if (under) {
        fog.fogDensity = 1.0f;
        fog.fogColor = Utility::HexToColor("394852");
    } else {
        fog.fogDensity = originalFogDensity;
        fog.fogColor = originalFogColor;
    }
    if (!waterSource) return;
    // The isPlaying checks make Play and Stop act on the crossing only, instead of restarting the
    // loop every frame.
    if (under && !waterSource->isPlaying()) waterSource->Play();
    if (!under && waterSource->isPlaying()) waterSource->Stop();
}
