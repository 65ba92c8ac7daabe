#pragma once
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/desktop/GlProgram.h"
#include "engine/desktop/GpuMesh.h"
#include "engine/desktop/OcclusionBuffer.h"
#include "engine/desktop/ParticleRenderer.h"
#include "engine/desktop/SceneDrawables.h"
#include "engine/desktop/SceneShaders.h"

namespace engine {

class Camera;
class Transform;
class World;
struct FogUniforms;

// Draws a world through each of its enabled cameras, lowest depth first, each into its
// viewport: solid shapes in instanced batches per primitive (the people of one body in
// one batch, skinned on the graphics card), then the particles, then the see-through
// shapes farthest first.
class SceneRenderer {
public:
    // Null with the reason in `error` when a program does not build.
    static std::unique_ptr<SceneRenderer> Create(std::string& error);
    ~SceneRenderer();

    // The frame the world just stepped into, on a screen of that many pixels.
    void Draw(World& world, int width, int height) {
        Prepare(world);
        Render(world, width, height);
    }
    // Draw in two steps: what the processor works out alone, without a call to OpenGL
    // (what each camera sees and what of it is hidden), then the drawing. In between,
    // the last frame may still be on its way to the screen.
    void Prepare(World& world);
    void Render(World& world, int width, int height);

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        std::size_t instances = 0;
        std::size_t triangles = 0;  // of the shapes and bodies, particles aside
        std::size_t particles = 0;
        std::size_t occluded = 0;  // drawables in view left out behind nearer solid ones
    };
    const Stats& stats() const { return stats_; }
    // On by default; off, everything in view is drawn (to compare the two).
    void SetOcclusionCulling(bool on) { occlusionCulling_ = on; }

private:
    SceneRenderer() = default;
    // A drawable as one camera sees it: how far, a body's level of detail and which of its
    // pieces show.
    struct Seen {
        const Drawable* drawable;
        float distance2;
        int level = 0;
        bool near = false;  // a body near enough to hide what lies behind it
        GpuMesh::Pieces pieces = GpuMesh::kAllPieces;
    };
    // A furniture occluder where it stands.
    struct Placed {
        StaticMeshPtr mesh;
        Mat4 model;
        bool operator==(const Placed& o) const;
    };
    // What a camera draws this frame, kept from frame to frame for its lists' memory and
    // for the furniture in its occlusion buffer.
    struct CameraPass {
        const Camera* camera = nullptr;
        std::vector<Seen> solid, clear;
        OcclusionBuffer occlusion;
        std::vector<Placed> keptFurniture;  // what the buffer's kept part holds
    };
    void PrepareCamera(const Camera& camera, World& world, CameraPass& pass);
    void DrawCamera(CameraPass& pass, World& world, const FogUniforms& fog);
    // Leaves out of the pass's lists what the solid furniture and near people in view
    // hide from the eye.
    void HideOccluded(CameraPass& pass);
    // Solid ones by batch, nearest first; see-through ones farthest first.
    void DrawBatches(std::vector<Seen>& list, bool solid);
    // Chooses the programs for the lights in reach of the camera and sets them.
    void UseLights(World& world, const Transform& eye);
    void UploadBones();
    // A body's mesh on the graphics card at a level of detail, made when first drawn.
    const GpuMesh& Body(const MeshPtr& mesh, int level);
    const BodyStray& StrayOf(const MeshPtr& mesh);
    // A made shape on the graphics card, uploaded when first drawn and let go with it.
    const GpuMesh& Made(const StaticMeshPtr& mesh);

    // A body's pieces at a level as the window draws them, to hide what lies behind them.
    struct Occluders {
        std::vector<MeshGeometry> pieces;
        std::vector<MeshParts> parts;
    };
    const Occluders& BodyPieces(const MeshPtr& mesh, int level);

    struct Uploaded {
        MeshPtr mesh;  // held, so that its address names no other mesh
        BodyStray stray{};
        std::array<std::unique_ptr<GpuMesh>, kBodyDetailLevels> gpu;
        std::array<Occluders, kBodyDetailLevels> pieces;
    };

    // By fog (none, some), then by point lights.
    using Programs = std::array<std::array<GlProgram, std::size(shaders::kPointLightVariants)>, 2>;
    Programs programs_, skinnedPrograms_;
    std::size_t variant_ = 0;
    bool fogged_ = false;
    const GlProgram& Program(bool skinned) const {
        return (skinned ? skinnedPrograms_ : programs_)[fogged_ ? 1 : 0][variant_];
    }
    std::unordered_map<const Mesh*, Uploaded> bodies_;
    struct UploadedMade {
        std::weak_ptr<const StaticMesh> mesh;
        std::unique_ptr<GpuMesh> gpu;
    };
    std::unordered_map<const StaticMesh*, UploadedMade> made_;
    unsigned boneBuffer_ = 0, boneTexture_ = 0;
    std::array<std::unique_ptr<GpuMesh>, 7> shapes_;  // by PrimitiveType
    std::unique_ptr<ParticleRenderer> particles_;
    unsigned instanceBuffer_ = 0;
    SceneDrawables drawables_;
    std::vector<MeshInstance> instances_;
    std::vector<std::pair<std::size_t, std::size_t>> batches_;  // of a list, as drawn
    std::vector<Seen> ordered_;
    std::vector<CameraPass> passes_;
    std::size_t passCount_ = 0;
    std::vector<const Seen*> furnitureOccluders_, bodyOccluders_;
    std::vector<Placed> placed_;
    bool occlusionCulling_ = true;
    Stats stats_;
};

}  // namespace engine
