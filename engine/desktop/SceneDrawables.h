#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/desktop/CabinFurniture.h"
#include "engine/desktop/Mat4.h"
#include "engine/render/Mesh.h"

namespace engine {

class Material;
class RenderWorld;
class Renderer;
class SkinnedMeshRenderer;
class Transform;

struct Sphere {
    Vector3 center;
    float radius = 0;
};

// One shape to draw this frame, as the renderers and their materials describe it.
struct Drawable {
    PrimitiveType shape = PrimitiveType::Box;
    Mat4 model;
    Color color = Color::white();
    bool unlit = false;     // light strips, signs, particle and interface materials
    bool blended = false;   // see-through: drawn after the solid ones, farthest first
    bool mirrored = false;  // a negative scale: its faces wind the other way
    float hurt = 0;         // the wound overlay's share
    Vector3 center;         // of its bounding sphere, for the cameras' culling
    float radius = 0;
    // A body of pieces, drawn whole with its bones' matrices from `firstBone` on in the
    // frame's bone list instead of `shape` at `model`.
    MeshPtr body;
    std::size_t firstBone = 0;
    // Its pieces where this frame's pose has them, one a bone from `firstPiece` on in the
    // frame's list (of no size where there is nothing to draw), and `hull` round them
    // all: tighter than `center` and `radius`, which hold the body in every pose.
    std::size_t firstPiece = 0, pieceCount = 0;
    Sphere hull;
    // A made shape (the cabin's furniture) drawn at `model` instead of `shape`.
    StaticMeshPtr mesh;
};

// How a material looks to this renderer: the first of its colours that the material has
// ("_Color", the characters' "_MainColor", the particles' "_TintColor" at twice its value),
// and its shading from the shader's name.
struct MaterialLook {
    Color color = Color::white();
    bool unlit = false;
    bool blended = false;
    float hurt = 0;
};
MaterialLook LookOf(const Material* material, Color fallback);

// The drawables of the renderers the last render pass saw (switched on, in their shown
// level of detail, inside some camera's view). Transforms are composed once per frame.
class SceneDrawables {
public:
    const std::vector<Drawable>& Collect(const RenderWorld& renderWorld);
    const std::vector<Drawable>& drawables() const { return drawables_; }
    // The bodies' bone matrices in order, each as the three rows of its affine part.
    static constexpr std::size_t kBoneFloats = 12;
    const std::vector<float>& bones() const { return bones_; }
    const std::vector<Sphere>& pieces() const { return pieces_; }
    // A bone's matrix from the list.
    Mat4 BoneMatrix(std::size_t bone) const;

private:
    Mat4 WorldMatrix(const Transform& t);
    void AddBody(SkinnedMeshRenderer& r, const MaterialLook& look);

    // World matrices composed this frame, by transform: an open-addressed table kept from
    // frame to frame and emptied by bumping `frame_`, since tens of thousands of bones are
    // looked up every frame and a node-based map spent its time allocating.
    struct Slot {
        const Transform* transform = nullptr;
        std::uint32_t frame = 0;
        std::uint32_t matrix = 0;  // in matrices_
    };
    Slot& SlotOf(const Transform& t);
    std::vector<Slot> slots_;
    std::vector<Mat4> matrices_;
    std::uint32_t frame_ = 0;
    // A body's bone rows and pieces as last worked out, taken again while its bones are the
    // same objects and none has moved since: most of a seated cabin holds still.
    struct KeptBody {
        MeshPtr mesh;
        std::vector<Handle<GameObject>> bones;
        std::vector<std::uint32_t> stamps;
        std::vector<float> rows;
        std::vector<Sphere> pieces;
        std::uint32_t frame = 0;  // last collected
    };
    bool TakeKept(SkinnedMeshRenderer& r, KeptBody& kept);
    std::unordered_map<const SkinnedMeshRenderer*, KeptBody> keptBodies_;
    CabinFurniture furniture_;
    std::vector<Drawable> drawables_;
    std::vector<float> bones_;
    std::vector<Sphere> pieces_;
};

}  // namespace engine
