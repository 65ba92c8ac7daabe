/*
 * Chooses which level of a model's renderers suits its size on screen, and reads, writes and
 * copies those levels for scene files. On creation the group measures itself from its renderers if
 * it has no size yet, then registers with the world's RenderWorld, and it takes itself out again
 * on destruction. The stored size and reference point are in the model's own units, so LevelFor
 * can apply the current transform and moving or scaling the object needs no new measurement.
 */
#include "engine/render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/JsonKeys.h"
#include "engine/render/RenderWorld.h"

namespace engine {

CABINDRILL_COMPONENT(LODGroup);

// Only a value that is no object ends the read at once; after an unknown key or a missing height
// the remaining fields are still read.
void FieldCodec<LOD>::Read(const Json& j, LOD& out, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected {\"height\": share of the screen, \"renderers\": [paths]}");
    if (auto key = UnknownKey(j, {"height", "renderers"}); !key.empty())
        ctx.Error("level of detail: unknown key '" + key + "'");
    if (auto it = j.find("height"); it != j.end())
        FieldCodec<float>::Read(*it, out.screenRelativeTransitionHeight, ctx);
    else
        ctx.Error("a level of detail needs a \"height\"");
    if (auto it = j.find("renderers"); it != j.end())
        FieldCodec<std::vector<Handle<Renderer>>>::Read(*it, out.renderers, ctx);
}

Json FieldCodec<LOD>::Write(const LOD& l) {
    return {{"height", l.screenRelativeTransitionHeight},
            {"renderers", FieldCodec<std::vector<Handle<Renderer>>>::Write(l.renderers)}};
}

void FieldCodec<LOD>::Copy(const LOD& src, LOD& dst, const CloneMap& m) {
    dst.screenRelativeTransitionHeight = src.screenRelativeTransitionHeight;
    FieldCodec<std::vector<Handle<Renderer>>>::Copy(src.renderers, dst.renderers, m);
}

void LODGroup::Awake() {
    if (size <= 0) RecalculateBounds();
    world().Service<RenderWorld>().Add(*this);
}

void LODGroup::OnDestroy() {
    // Uses the lookup that can come back empty, since there is nothing to leave when the world has
    // no RenderWorld.
    if (auto* rw = world().FindService<RenderWorld>()) rw->Remove(*this);
}

void LODGroup::RecalculateBounds() {
    bool any = false;
    Bounds all;
    for (auto& lod : lods_)
        for (auto& r : lod.renderers)
            if (Renderer* renderer = r.get()) {
                Bounds b = renderer->bounds();
                // The first box replaces the default one, so the default never becomes part of the
                // union.
                if (any) all.Encapsulate(b);
                else all = b;
                any = true;
            }
    // With no live renderer the old size and reference point stay as they were.
    if (!any) return;
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    Vector3 sz = all.size();
    localReferencePoint = t.InverseTransformPoint(all.center);
    // LevelFor multiplies by the same largest scale, so it is divided out here: a longest side of
    // 6 at scale 2 is stored as 3. A scale of 0 gives size 0 instead of a division by zero.
    size = scale > 0 ? std::max({sz.x, sz.y, sz.z}) / scale : 0;
}

int LODGroup::LevelFor(const Camera* camera, float bias) const {
    if (lods_.empty()) return -1;
    // A forced index past the end means the last level: 5 with three levels gives 2.
    if (forced_ >= 0) return std::min(forced_, lodCount() - 1);
    if (!camera) return 0;
    const Transform& t = transform();
    Vector3 s = t.lossyScale();
    float worldSize = size * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    float distance = Vector3::Distance(camera->transform().position(), t.TransformPoint(localReferencePoint));
    if (distance < 1e-4f) return 0;
    float halfFov = camera->fieldOfView * 0.5f * Mathf::Deg2Rad;
    // The view is 2 * distance * tan(half the field of view) high at that distance. A size of 2 at
    // distance 10 with 60 degrees gives 2 / 11.55, about 0.17; a bias of 2 makes it 0.35.
    float share = worldSize / (2.0f * distance * std::tan(halfFov)) * bias;
    // The first level whose height is reached wins, so the list must run from the greatest height
    // to the smallest. With heights 0.5 and 0.25, a share of 0.35 picks level 1 and 0.17 picks
    // none.
    for (int i = 0; i < lodCount(); ++i)
        if (share >= lods_[std::size_t(i)].screenRelativeTransitionHeight) return i;
    return -1;
}

}  // namespace engine
