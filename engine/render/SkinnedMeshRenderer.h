#pragma once
#include <string_view>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// A deformable model (a person's body, head, life vest): its mesh with named blend
// shapes and their weights (0 to 100 by convention; not clamped).
class SkinnedMeshRenderer : public Renderer {
public:
    MeshPtr sharedMesh;
    Color color = Color::white();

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
};

}  // namespace engine
