#pragma once
#include <string_view>
#include <vector>

#include "engine/render/MeshField.h"
#include "engine/render/Renderer.h"

namespace engine {

// A deformable model (a person's body, head, life vest): its mesh with named blend
// shapes and their weights (0 to 100 by convention; not clamped). A body of pieces
// follows the bones they name, found among the descendants of the renderer's parent
// (the character the part belongs to).
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() : Renderer(&sharedMesh) {}
    MeshField sharedMesh{*this};
    Color color = Color::white();

    // The bone of each of the mesh's pieces, in order; null for a bone the character has
    // not (logged once). Looked up again when the mesh changes.
    const std::vector<Handle<GameObject>>& bones();

    // An index outside the mesh's blend shapes reads 0; setting one logs a warning and
    // changes nothing.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(std::string_view name) const;
    void SetBlendShapeWeight(std::string_view name, float weight);
    int blendShapeCount() const { return sharedMesh ? sharedMesh->blendShapeCount() : 0; }

    Bounds localBounds() const override { return sharedMesh ? sharedMesh->bounds() : Bounds{}; }

    template <class F>
    static void Reflect(F& f) {
        Renderer::Reflect(f);
        f("mesh", &SkinnedMeshRenderer::sharedMesh);
        f("color", &SkinnedMeshRenderer::color);
        f("blendShapeWeights", &SkinnedMeshRenderer::weights_);
    }

protected:
    void Awake() override;

private:
    std::vector<float> weights_;
    const Mesh* bonesOf_ = nullptr;
    std::vector<Handle<GameObject>> bones_;
};

}  // namespace engine
