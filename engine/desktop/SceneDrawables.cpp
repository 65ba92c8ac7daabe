#include "engine/desktop/SceneDrawables.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {
constexpr float kHurtShare = 0.45f;

bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// The primitive stretched to the mesh's bounds (a person's body capsule 1.8 m tall).
Mat4 MeshPlacement(const Mesh& mesh, const Bounds& bounds) {
    Bounds unit = Mesh::PrimitiveBounds(mesh.primitive());
    Vector3 from = unit.size(), to = bounds.size();
    auto ratio = [](float a, float b) { return a > 0 ? b / a : 1.0f; };
    Vector3 scale{ratio(from.x, to.x), ratio(from.y, to.y), ratio(from.z, to.z)};
    if (scale == Vector3::one() && bounds.center == unit.center) return Mat4::Identity();
    return Mat4::Translation(bounds.center - unit.center) * Mat4::Scale(scale);
}
}  // namespace

MaterialLook LookOf(const Material* m, Color fallback) {
    MaterialLook look;
    look.color = fallback;
    if (!m) return look;
    const std::string& shader = m->shader().name();
    if (m->HasProperty("_Color")) {
        look.color = m->GetColor("_Color");
    } else if (m->HasProperty("_MainColor")) {
        look.color = m->GetColor("_MainColor");
    } else if (m->HasProperty("_TintColor")) {
        Color t = m->GetColor("_TintColor");
        look.color = {std::min(1.0f, t.r * 2), std::min(1.0f, t.g * 2), std::min(1.0f, t.b * 2),
                      std::min(1.0f, t.a * 2)};
    }
    look.unlit = StartsWith(shader, "Unlit/") || StartsWith(shader, "Self-Illumin/") ||
                 StartsWith(shader, "Particles/") || StartsWith(shader, "UI/");
    look.blended = StartsWith(shader, "Transparent/") || StartsWith(shader, "Particles/") ||
                   shader == "Unlit/Transparent" || look.color.a < 0.99f;
    if (m->HasProperty("_Hurt") && m->GetTexture("_Hurt")) look.hurt = kHurtShare;
    return look;
}

const Mat4& SceneDrawables::WorldMatrix(const Transform& t) {
    auto it = matrices_.find(&t);
    if (it != matrices_.end()) return it->second;
    Mat4 local = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    Mat4 world = t.parent() ? WorldMatrix(*t.parent()) * local : local;
    return matrices_.emplace(&t, world).first->second;
}

// The whole body in one: its bones' matrices for the graphics card to place each piece by.
void SceneDrawables::AddBody(SkinnedMeshRenderer& r, const MaterialLook& look) {
    if (look.color.a <= 0.001f) return;
    const std::vector<Handle<GameObject>>& bones = r.bones();
    Drawable d;
    d.body = r.sharedMesh;
    d.firstBone = bones_.size() / 16;
    for (std::size_t i = 0; i < d.body->pieces().size(); ++i) {
        GameObject* bone = i < bones.size() ? bones[i].get() : nullptr;
        // A piece without its bone shrinks to nothing.
        const Mat4 m = bone ? WorldMatrix(bone->transform()) : Mat4::Scale(Vector3::zero());
        bones_.insert(bones_.end(), m.m, m.m + 16);
    }
    const Mat4& placed = WorldMatrix(r.transform());
    d.model = placed;
    d.color = look.color;
    d.unlit = look.unlit;
    d.blended = look.blended;
    d.hurt = look.hurt;
    d.mirrored = placed.Mirrors();
    const Bounds& b = d.body->bounds();
    d.center = placed.TransformPoint(b.center);
    Vector3 s = r.transform().lossyScale(), e = b.extents;
    d.radius = Vector3(e.x * std::fabs(s.x), e.y * std::fabs(s.y), e.z * std::fabs(s.z)).magnitude();
    drawables_.push_back(std::move(d));
}

const std::vector<Drawable>& SceneDrawables::Collect(const RenderWorld& rw) {
    matrices_.clear();
    drawables_.clear();
    bones_.clear();
    furniture_.Observe(rw.world());
    furniture_.AddBelts(drawables_);
    for (Renderer* r : rw.visibleRenderers()) {
        const Mesh* mesh = nullptr;
        Color own = Color::white();
        std::vector<float> weights;  // of a primitive reshaped by its blend shapes
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
            mesh = mr->mesh.get();
            own = mr->color;
        } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
            mesh = sr->sharedMesh.get();
            own = sr->color;
            if (mesh && !mesh->pieces().empty()) {
                AddBody(*sr, LookOf(r->sharedMaterial().get(), own));
                continue;
            }
            if (mesh && mesh->morphs())
                for (int i = 0; i < mesh->blendShapeCount(); ++i) weights.push_back(sr->GetBlendShapeWeight(i));
        }
        if (!mesh || mesh->primitive() == PrimitiveType::None) continue;
        MaterialLook look = LookOf(r->sharedMaterial().get(), own);
        if (look.color.a <= 0.001f) continue;
        bool replaced = false;
        if (furniture_.Add(*r, look, WorldMatrix(r->transform()), drawables_, replaced) && replaced) continue;

        Drawable d;
        d.shape = mesh->primitive();
        Bounds b = weights.empty() ? mesh->bounds() : mesh->MorphedBounds(weights);
        d.model = WorldMatrix(r->transform()) * MeshPlacement(*mesh, b);
        d.color = look.color;
        d.unlit = look.unlit;
        d.blended = look.blended;
        d.hurt = look.hurt;
        d.mirrored = d.model.Mirrors();
        d.center = d.model.TransformPoint(Mesh::PrimitiveBounds(d.shape).center);
        Vector3 s = r->transform().lossyScale(), e = b.extents;
        d.radius = Vector3(e.x * std::fabs(s.x), e.y * std::fabs(s.y), e.z * std::fabs(s.z)).magnitude();
        drawables_.push_back(d);
    }
    return drawables_;
}

}  // namespace engine
