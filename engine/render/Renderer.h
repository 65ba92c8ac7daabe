#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;
class MeshField;

// Components on a renderer's object that want to know when it comes into or goes out of
// view of an enabled camera (checked once a frame, after the late steps).
class VisibilityListener {
public:
    virtual ~VisibilityListener() = default;
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
};

// Base of everything drawn in the world: its materials, its world-space bounds and
// whether a camera saw it in the last frame.
class Renderer : public Component {
public:
    ~Renderer() override;

    // The materials as referenced: changing one changes every renderer that shares it.
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> m);
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetSharedMaterial(MaterialPtr m);
    int materialCount() const { return int(materials_.size()); }

    // This renderer's own copy of its first material, made on the first call (the shared
    // one stays as it is) and returned again afterwards; it is then also sharedMaterial().
    MaterialPtr material();
    // Own copies of every material, made as for material().
    std::vector<MaterialPtr> materials();

    // The box of what it draws, in world space (its mesh's bounds through the transform).
    Bounds bounds() const;
    virtual Bounds localBounds() const { return {}; }

    // Seen by an enabled camera in the last render pass: switched on, active, in the shown
    // level of its level-of-detail group and inside a camera's view.
    bool isVisible() const { return visible_; }

    template <class F>
    static void Reflect(F& f) {
        f("materials", &Renderer::materials_);
    }

protected:
    // Every kind's localBounds() are its mesh's bounds: the mesh field they come from, whose
    // settings the render pass hears of. In a frame where nothing else changed it looks only
    // at renderers whose transform moved or whose mesh was set.
    explicit Renderer(const MeshField* boundsMesh) : boundsMesh_(boundsMesh) { draws_ = true; }

    void Awake() override;
    // Gives a renderer that names no material one of its own in the given colour, so that a
    // scene file can colour a shape without describing a material.
    void EnsureMaterial(Color color);

private:
    friend class RenderWorld;
    friend class MeshField;
    void MeshSet();
    MaterialPtr OwnCopy(std::size_t index);

    std::vector<MaterialPtr> materials_;
    std::vector<bool> ownCopy_;  // per slot: materials_[i] was made for this renderer
    bool registered_ = false;
    std::size_t slot_ = 0;  // in RenderWorld::seen_
    bool visible_ = false;
    std::uint64_t lodHiddenInPass_ = 0;
    const MeshField* boundsMesh_ = nullptr;
    bool meshSet_ = false;  // in RenderWorld::meshSet_
};

}  // namespace engine
