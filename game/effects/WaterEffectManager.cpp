/*
 * Drives jets, water plane and foam from a single fader. Start collects the jets, Play arms the
 * ramp, and Update, after finding the scene objects by name, applies the progress to all three.
 */
#include "game/effects/WaterEffectManager.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/effects/DrownEffect.h"
#include "game/effects/EffectsScenario.h"

using engine::Vector3;

CABINDRILL_COMPONENT(WaterEffectManager);

void WaterEffectManager::Start() { jets.Collect(gameObject()); }

void WaterEffectManager::Play() {
    // The ramp accepts only its first start, so a later contact cannot revive an effect that Stop
    // has frozen.
    if (jets.Play(timeToMax)) activated = true;
}

void WaterEffectManager::Update() {
    if (!EffectsScenario::EvacuationIsOnWater()) return;
    auto& world = engine::World::Current();
    if (!waterLink) {
        foamStart = world.Find("FakeFoam_Start");
        foamEnd = world.Find("FakeFoam_End");
        if (engine::GameObject* water = world.Find("Water")) {
            waterLink = water;
            // Kept as the fixed base for the rise, which would otherwise add up from frame to
            // frame.
            waterStartPosition = water->transform().localPosition();
            if (foamStart) foamStartPosition = foamStart->transform().position();
        }
        return;
    }
    if (!activated) return;
    jets.Apply();
    float c = jets.effectFader.GetCosValue();
    // The drowning owns the water plane while it runs.
    if (DrownEffect::instance && DrownEffect::instance->activated) return;
    // With upValue 0.1 and c at 0.5 the plane lies 0.05 above its start.
    waterLink->transform().SetLocalPosition(waterStartPosition + Vector3(0, upValue * c, 0));
    if (foamStart && foamEnd)
        foamStart->transform().SetPosition(Vector3::Lerp(foamStartPosition, foamEnd->transform().position(), c));
}
