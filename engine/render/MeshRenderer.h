#pragma once
#include "engine/render/MeshField.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws a mesh, usually a primitive: the shapes a scene file builds a cabin from.
// Without a material it gets one of its own in `color` at creation (the scene
// file's colour); later, colour its material instead.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(&mesh) {}
    MeshField mesh{*this, Mesh::Primitive(PrimitiveType::Box)};
    Color color = Color::white();

    Bounds localBounds() const override { return mesh ? mesh->bounds() : Bounds{}; }

    template <class F>
    static void Reflect(F& f) {
        Renderer::Reflect(f);
        f("mesh", &MeshRenderer::mesh);
        f("color", &MeshRenderer::color);
    }

protected:
    void Awake() override;
};

}  // namespace engine
