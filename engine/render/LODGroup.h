#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace engine {

class Camera;

// One level of detail: shown while the model covers at least this share of the screen's
// height (times the global detail bias), unless a more detailed level already applies.
struct LOD {
    float screenRelativeTransitionHeight = 0;
    std::vector<Handle<Renderer>> renderers;
};

// In files: {"height": 0.25, "renderers": ["Passenger/Body_LOD1", ...]}.
template <>
struct FieldCodec<LOD> {
    static void Read(const Json& j, LOD& out, LoadContext& ctx);
    static Json Write(const LOD& l);
    static void Copy(const LOD& src, LOD& dst, const CloneMap& m);
};

// Shows one level of a model's renderers by its size on screen as seen by the main
// camera, scaled by QualitySettings::lodBias (a larger bias keeps detail farther away).
// Below the last level's height nothing is shown. Switched off, it leaves its renderers
// alone.
class LODGroup : public Component {
public:
    const std::vector<LOD>& GetLODs() const { return lods_; }
    void SetLODs(std::vector<LOD> lods) {
        lods_ = std::move(lods);
        ++lodsRevision_;
    }
    int lodCount() const { return int(lods_.size()); }

    // The model's size in its own units (its largest side) and where its centre lies;
    // a size of 0 in a scene file is measured from the renderers at creation.
    float size = 0;
    Vector3 localReferencePoint;
    void RecalculateBounds();

    // The level shown after the last render pass; -1 when the model is too small to show.
    int currentLOD() const { return current_; }
    // Shows that level whatever the camera sees; -1 returns to choosing by size.
    void ForceLOD(int index) { forced_ = index; }
    // The level the camera would choose at this bias (no camera: the most detailed).
    int LevelFor(const Camera* camera, float bias) const;

    template <class F>
    static void Reflect(F& f) {
        f("lods", &LODGroup::lods_);
        f("size", &LODGroup::size);
        f("localReferencePoint", &LODGroup::localReferencePoint);
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class RenderWorld;
    std::vector<LOD> lods_;
    std::uint64_t lodsRevision_ = 0;  // the render pass re-reads what the levels hide
    int current_ = 0;
    int forced_ = -1;
};

}  // namespace engine
