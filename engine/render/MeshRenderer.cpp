/*
 * Gives the renderer its material from the colour before the base class wakes.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

CABINDRILL_COMPONENT(MeshRenderer);

void MeshRenderer::Awake() {
    EnsureMaterial(color);
    Renderer::Awake();
}

}  // namespace engine
