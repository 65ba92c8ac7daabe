/*
 * Starts the water jets on Play and, in an evacuation on water, applies their ramp every frame
 * until Stop clears the flag.
 */
#include "game/effects/FloorLevelDoorWaterEffectManager.h"

#include "engine/core/Registry.h"
#include "game/effects/EffectsScenario.h"

CABINDRILL_COMPONENT(FloorLevelDoorWaterEffectManager);

void FloorLevelDoorWaterEffectManager::Start() { jets.Collect(gameObject()); }

void FloorLevelDoorWaterEffectManager::Play() {
    if (jets.Play(timeToMax)) activated = true;
}

void FloorLevelDoorWaterEffectManager::Update() {
    if (EffectsScenario::EvacuationIsOnWater() && activated) jets.Apply();
}
