/*
 * Raises the water plane and drives the water jets from one fader. Play stores the plane's
 * position and starts the fade, Update turns the fader's value into height and jet intensity, and
 * Reset puts the plane back and stops the jets. Update does nothing unless the evacuation is on
 * water.
 */
#include "game/effects/DrownEffect.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/effects/EffectsScenario.h"
#include "game/effects/WaterSource.h"

using engine::Vector3;

CABINDRILL_COMPONENT(DrownEffect);

engine::Handle<DrownEffect> DrownEffect::instance;

namespace {
constexpr float kRiseSeconds = 8.0f;
constexpr float kResetSeconds = 6.0f;
}  // namespace

void DrownEffect::Awake() {
    std::vector<float> unused;
    WaterSource::Collect(gameObject(), waterSources, unused);
    instance = this;
}

void DrownEffect::Start() {
    // The softened mode weakens the jets to a fifth and limits the rise to three quarters.
    if (EffectsScenario::IsNonFearful()) {
        attA = 0.2f;
        attB = 0.75f;
    }
}

void DrownEffect::Play() {
    if (!waterLink) waterLink = engine::World::Current().Find("Water");
    if (!waterLink) {
        engine::Debug::LogWarning("DrownEffect: no water plane \"Water\" in the scene; nothing rises");
        return;
    }
    // This position is the base of the whole rise, so call Reset before playing again, or the
    // raised level becomes the new base.
    startLocalPosition = waterLink->transform().localPosition();
    waterLevel.Reset(kRiseSeconds);
    waterLevel.StartFadeUp(1);
    activated = true;
}

void DrownEffect::Reset() {
    if (waterLink) waterLink->transform().SetLocalPosition(startLocalPosition);
    waterLevel.Reset(kResetSeconds);
    activated = false;
    for (auto& s : waterSources)
        if (s) s->intensity = 0.0f;
}

void DrownEffect::Update() {
    if (!EffectsScenario::EvacuationIsOnWater()) return;
    if (!waterLink) {
        waterLink = engine::World::Current().Find("Water");
        return;
    }
    if (!activated) return;
    float c = waterLevel.GetCosValue(), v = waterLevel.GetValue();
    // Computed from the stored start each frame, so nothing accumulates: upValue 2, c 0.5 and attB
    // 0.75 lift the plane by 0.75.
    waterLink->transform().SetLocalPosition(startLocalPosition + Vector3(0, upValue * c * attB, 0));
    for (auto& s : waterSources) {
        if (!s) continue;
        // The source clamps: the jets are full from a third of the rise on.
        if (s->gameObject().name() != "Water_Up") s->intensity = c * 3.0f * attA;
        // The upward jet joins in the second half of the rise, from 0.
        else if (v > 0.5f) s->intensity = (c - 0.5f) * 2.0f * attA;
    }
}
