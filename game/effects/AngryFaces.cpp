/*
 * Sets blend shape 1 of the object's own skinned mesh to 0 at start, but only when EffectsScenario
 * reports the non-fearful mode.
 */
#include "game/effects/AngryFaces.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/effects/EffectsScenario.h"

CABINDRILL_COMPONENT(AngryFaces);

void AngryFaces::Start() {
    if (!EffectsScenario::IsNonFearful()) return;
    if (auto* mesh = gameObject().GetComponent<engine::SkinnedMeshRenderer>()) mesh->SetBlendShapeWeight(1, 0.0f);
}
