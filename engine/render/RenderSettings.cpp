/*
 * Hands a scene component's fog and ambient light to its world's shared settings when it wakes.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

namespace engine {

CABINDRILL_COMPONENT(SceneRenderSettings);

RenderSettings& RenderSettings::Current() { return RenderWorld::Current().settings; }

void SceneRenderSettings::Awake() {
    // Replaces every setting at once, so the last such component to wake wins.
    world().Service<RenderWorld>().settings = static_cast<const RenderSettings&>(*this);
}

}  // namespace engine
