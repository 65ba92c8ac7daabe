/*
 * Brings density into 0..1 and applies size as the local scale every frame.
 */
#include "game/effects/SmokeSource.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

CABINDRILL_COMPONENT(SmokeSource);

void SmokeSource::Update() {
    density = engine::Mathf::Clamp01(density);
    transform().SetLocalScale(size);
}
