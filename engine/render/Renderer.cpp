/*
 * Registers a renderer with its world's RenderWorld when it wakes, takes it out on destruction,
 * and manages its material slots. The flags in ownCopy_ tell which slots hold a copy made for this
 * renderer: the setters clear those of the slots they write, while material() and materials() go
 * through OwnCopy, which copies a flagless slot once and then returns that copy.
 */
#include "engine/render/Renderer.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void Renderer::Awake() {
    if (!registered_) world().Service<RenderWorld>().Add(*this);
    registered_ = true;
}

// Leaving the registry here rather than in OnDestroy: a destructor always runs, so the
// render pass never meets a destroyed renderer.
Renderer::~Renderer() {
    if (auto* rw = registered_ ? world().FindService<RenderWorld>() : nullptr) rw->Remove(*this);
}

void Renderer::MeshSet() {
    if (auto* rw = registered_ ? world().FindService<RenderWorld>() : nullptr) rw->MeshSet(*this);
}

void Renderer::EnsureMaterial(Color color) {
    if (!materials_.empty()) return;
    auto m = std::make_shared<Material>(Shader::Default(), gameObject().name());
    m->SetColor(color);
    materials_.push_back(std::move(m));
    ownCopy_.assign(1, true);
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> m) {
    materials_ = std::move(m);
    ownCopy_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(MaterialPtr m) {
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = std::move(m);
    ownCopy_.resize(materials_.size());
    ownCopy_[0] = false;
}

MaterialPtr Renderer::OwnCopy(std::size_t i) {
    // Reflect exposes materials_ but not the flags, so these may be shorter than the list; added
    // ones are false.
    ownCopy_.resize(materials_.size());
    if (!ownCopy_[i] && materials_[i]) {
        materials_[i] = materials_[i]->Instantiate();
        ownCopy_[i] = true;
    }
    return materials_[i];
}

MaterialPtr Renderer::material() { return materials_.empty() ? nullptr : OwnCopy(0); }

std::vector<MaterialPtr> Renderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i) OwnCopy(i);
    return materials_;
}

Bounds Renderer::bounds() const {
    Bounds local = localBounds();
    Vector3 mn = local.min(), mx = local.max();
    const Transform& t = gameObject().transform();
    Bounds world(t.TransformPoint(mn), Vector3::zero());
    // The bits of i pick the corner: 5 is binary 101 and takes mx.x, mn.y, mx.z. Corner 0 seeds
    // the box; all eight count, since a rotation can make any of them outermost.
    for (int i = 1; i < 8; ++i)
        world.Encapsulate(t.TransformPoint({i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z}));
    return world;
}

}  // namespace engine
