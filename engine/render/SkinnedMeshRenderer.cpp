#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

CABINDRILL_COMPONENT(SkinnedMeshRenderer);

void SkinnedMeshRenderer::Awake() {
    EnsureMaterial(color);
    Renderer::Awake();
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < blendShapeCount() && std::size_t(index) < weights_.size()
               ? weights_[std::size_t(index)]
               : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        Debug::LogWarning("SkinnedMeshRenderer on '" + gameObject().name() + "': no blend shape " +
                          std::to_string(index) + " (the mesh has " + std::to_string(blendShapeCount()) + ")");
        return;
    }
    if (weights_.size() < std::size_t(blendShapeCount())) weights_.resize(std::size_t(blendShapeCount()), 0.0f);
    weights_[std::size_t(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(std::string_view name) const {
    return sharedMesh ? GetBlendShapeWeight(sharedMesh->GetBlendShapeIndex(name)) : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(std::string_view name, float weight) {
    int index = sharedMesh ? sharedMesh->GetBlendShapeIndex(name) : -1;
    if (index < 0) {
        Debug::LogWarning("SkinnedMeshRenderer on '" + gameObject().name() + "': no blend shape named '" +
                          std::string(name) + "'");
        return;
    }
    SetBlendShapeWeight(index, weight);
}

}  // namespace engine
