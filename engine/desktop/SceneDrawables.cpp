/*
 * Turns the visible renderers into a flat list of drawables, each with a model matrix, a look and
 * a bounding sphere. Collect() starts a new frame, lets the furniture code take what it wants,
 * sends skinned meshes made of pieces to AddBody(), and makes one stretched primitive of each
 * other mesh that has a shape and can be seen. World matrices are worked out once per transform
 * and frame through a hash table that SlotOf() searches. Bodies whose bones have not moved reuse
 * the rows and spheres kept from the frame before.
 */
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
    // A capsule with bounds 1.8 m tall against the unit shape's 2 m gets 0.9 in y; an axis on
    // which the unit shape is flat keeps 1.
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
    // The first of these properties found wins; the fallback colour stays when the material has
    // none of them.
    if (m->HasProperty("_Color")) {
        look.color = m->GetColor("_Color");
    } else if (m->HasProperty("_MainColor")) {
        look.color = m->GetColor("_MainColor");
    } else if (m->HasProperty("_TintColor")) {
        // Tint colours are doubled and capped, so 0.5 gives full strength and 0.3 gives 0.6.
        Color t = m->GetColor("_TintColor");
        look.color = {std::min(1.0f, t.r * 2), std::min(1.0f, t.g * 2), std::min(1.0f, t.b * 2),
                      std::min(1.0f, t.a * 2)};
    }
    look.unlit = StartsWith(shader, "Unlit/") || StartsWith(shader, "Self-Illumin/") ||
                 StartsWith(shader, "Particles/") || StartsWith(shader, "UI/");
    // A colour that is not quite opaque is blended whatever its shader.
    look.blended = StartsWith(shader, "Transparent/") || StartsWith(shader, "Particles/") ||
                   shader == "Unlit/Transparent" || look.color.a < 0.99f;
    if (m->HasProperty("_Hurt") && m->GetTexture("_Hurt")) look.hurt = kHurtShare;
    return look;
}

// Gives the transform's slot if it was filled this frame, otherwise the free slot where it
// belongs. A slot stamped with another frame counts as free, so nothing needs clearing between
// frames. The reference is good only until the next call, which may move the table.
SceneDrawables::Slot& SceneDrawables::SlotOf(const Transform& t) {
    // At most half full, so that probes stay short.
    if (slots_.size() < 2 * (matrices_.size() + 1)) {
        // The size starts at 4096 and doubles, staying a power of two as the mask below requires;
        // the first growth comes at 2048 matrices. Only this frame's slots are carried over, and
        // the new size keeps the nested calls from growing it again.
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<std::size_t>(4096, old.size() * 2), Slot{});
        for (const Slot& s : old)
            if (s.frame == frame_) SlotOf(*s.transform) = s;
    }
    const std::size_t mask = slots_.size() - 1;
    // The lowest address bits hardly differ between aligned objects, so they are dropped and the
    // rest is scattered by the multiplication.
    std::size_t i = (reinterpret_cast<std::uintptr_t>(&t) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (slots_[i].frame == frame_ && slots_[i].transform != &t) i = (i + 1) & mask;
    return slots_[i];
}

// Asks for the parent first, so a whole chain is filled in on the first request and siblings find
// their parent ready.
Mat4 SceneDrawables::WorldMatrix(const Transform& t) {
    if (const Slot& s = SlotOf(t); s.frame == frame_) return matrices_[s.matrix];
    Mat4 local = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    Mat4 world = t.parent() ? WorldMatrix(*t.parent()) * local : local;
    // The parent's lookup may have grown the table: find the slot again.
    Slot& s = SlotOf(t);
    // The slot holds an index and not a pointer, because the matrix list moves as it grows.
    s = {&t, frame_, std::uint32_t(matrices_.size())};
    matrices_.push_back(world);
    return world;
}

// The kept data is good only for the same mesh and the same bones in the same order, with no
// bone's stamp changed. Nothing is appended until all of that has been checked, so a refusal
// leaves the buffers as they were.
bool SceneDrawables::TakeKept(SkinnedMeshRenderer& r, KeptBody& kept) {
    const std::vector<Handle<GameObject>>& bones = r.bones();
    if (kept.mesh != r.sharedMesh || kept.bones.size() != bones.size()) return false;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        GameObject* bone = bones[i].get();
        if (kept.bones[i].get() != bone || (bone && bone->transform().worldStamp() != kept.stamps[i])) return false;
    }
    bones_.insert(bones_.end(), kept.rows.begin(), kept.rows.end());
    pieces_.insert(pieces_.end(), kept.pieces.begin(), kept.pieces.end());
    return true;
}

// The whole body in one: its bones' matrices for the graphics card to place each piece by.
void SceneDrawables::AddBody(SkinnedMeshRenderer& r, const MaterialLook& look) {
    if (look.color.a <= 0.001f) return;
    const std::vector<Handle<GameObject>>& bones = r.bones();
    Drawable d;
    d.body = r.sharedMesh;
    // Positions in the shared buffers, taken before this body's data is appended; they must be
    // read ahead of TakeKept().
    d.firstBone = bones_.size() / kBoneFloats;
    d.firstPiece = pieces_.size();
    KeptBody& kept = keptBodies_[&r];
    kept.frame = frame_;
    if (!TakeKept(r, kept)) {
        kept.mesh = r.sharedMesh;
        kept.bones.clear();
        kept.stamps.clear();
        for (std::size_t i = 0; i < d.body->pieces().size(); ++i) {
            GameObject* bone = i < bones.size() ? bones[i].get() : nullptr;
            // A piece without its bone shrinks to nothing.
            const Mat4 m = bone ? WorldMatrix(bone->transform()) : Mat4::Scale(Vector3::zero());
            // The rows of the affine part: the last row of a placement is always 0 0 0 1.
            for (int row = 0; row < 3; ++row) bones_.insert(bones_.end(), {m.m[row], m.m[4 + row], m.m[8 + row], m.m[12 + row]});
            const MeshPiece& p = d.body->pieces()[i];
            // The sphere reaches the corners of the piece's box, enlarged by the bone's longest
            // axis: a size of 0.2, 0.4, 0.2 at scale 1 gives a radius of about 0.245.
            const float scale = std::max({Vector3(m.m[0], m.m[1], m.m[2]).magnitude(), Vector3(m.m[4], m.m[5], m.m[6]).magnitude(),
                                          Vector3(m.m[8], m.m[9], m.m[10]).magnitude()});
            pieces_.push_back({m.TransformPoint(p.center), 0.5f * p.size.magnitude() * scale});
        }
        for (const Handle<GameObject>& bone : bones) {
            kept.bones.push_back(bone);
            // Read, the placement is cached in the transform: a move after this bumps its stamp.
            if (GameObject* b = bone.get()) b->transform().position();
            kept.stamps.push_back(bone ? bone->transform().worldStamp() : 0);
        }
        // This body was the last to be appended, so everything from its first row to the end
        // belongs to it.
        kept.rows.assign(bones_.begin() + std::ptrdiff_t(d.firstBone * kBoneFloats), bones_.end());
        kept.pieces.assign(pieces_.begin() + std::ptrdiff_t(d.firstPiece), pieces_.end());
    }
    // The hull is centred on the average of the piece centres and grown until it holds each
    // piece's sphere. Pieces without a bone have radius 0 and were collapsed to the origin, so
    // counting them would drag the centre away.
    Vector3 sum = Vector3::zero();
    int shown = 0;
    for (std::size_t i = d.firstPiece; i < pieces_.size(); ++i)
        if (pieces_[i].radius > 0) sum = sum + pieces_[i].center, ++shown;
    d.pieceCount = pieces_.size() - d.firstPiece;
    if (shown) {
        d.hull.center = sum * (1.0f / float(shown));
        for (std::size_t i = d.firstPiece; i < pieces_.size(); ++i)
            if (pieces_[i].radius > 0)
                d.hull.radius = std::max(d.hull.radius, Vector3::Distance(pieces_[i].center, d.hull.center) + pieces_[i].radius);
    }
    const Mat4 placed = WorldMatrix(r.transform());
    d.model = placed;
    d.color = look.color;
    d.unlit = look.unlit;
    d.blended = look.blended;
    d.hurt = look.hurt;
    d.mirrored = placed.Mirrors();
    const Bounds& b = d.body->bounds();
    d.center = placed.TransformPoint(b.center);
    // Half the diagonal of the scaled box, which holds however the body is turned; a mirrored axis
    // has a negative scale, hence the absolute values.
    Vector3 s = r.transform().lossyScale(), e = b.extents;
    d.radius = Vector3(e.x * std::fabs(s.x), e.y * std::fabs(s.y), e.z * std::fabs(s.z)).magnitude();
    drawables_.push_back(std::move(d));
}

// Undoes the packing in AddBody(): the buffer holds three rows of four, while the matrix is stored
// column by column.
Mat4 SceneDrawables::BoneMatrix(std::size_t bone) const {
    Mat4 m;
    const float* rows = &bones_[bone * kBoneFloats];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) m.m[column * 4 + row] = rows[row * 4 + column];
    return m;
}

const std::vector<Drawable>& SceneDrawables::Collect(const RenderWorld& rw) {
    // A frame count that wraps to the empty slots' zero starts the table afresh.
    if (++frame_ == 0) {
        slots_.assign(slots_.size(), Slot{});
        frame_ = 1;
    }
    matrices_.clear();
    drawables_.clear();
    bones_.clear();
    pieces_.clear();
    furniture_.Observe(rw.world());
    furniture_.AddBelts(drawables_);
    // Runs before this frame's bodies are stamped, so entries from the last frame must survive: in
    // frame 10 a stamp of 9 stays and 8 goes.
    std::erase_if(keptBodies_, [&](const auto& entry) { return entry.second.frame + 1 < frame_; });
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
            // A skinned mesh without pieces goes on below as a single primitive, shaped by its
            // blend weights if it has any.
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
        // The renderer's own shape is skipped only when the furniture stands in for it; otherwise
        // it is drawn as well.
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
        // The model matrix already includes the stretch to the bounds, so it takes the unit
        // shape's centre. The radius below starts from the stretched extents and needs only the
        // transform's scale.
        d.center = d.model.TransformPoint(Mesh::PrimitiveBounds(d.shape).center);
        Vector3 s = r->transform().lossyScale(), e = b.extents;
        d.radius = Vector3(e.x * std::fabs(s.x), e.y * std::fabs(s.y), e.z * std::fabs(s.z)).magnitude();
        drawables_.push_back(d);
    }
    // The list is the object's own and is emptied by the next Collect().
    return drawables_;
}

}  // namespace engine
