#pragma once
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/NamedEnum.h"

namespace engine {

// The shapes a scene file can build a cabin from. Unit sizes: box and sphere 1 m across,
// capsule and cylinder 1 m across and 2 m tall, quad 1 x 1 m facing -z, plane 10 x 10 m
// facing up; the object's scale sizes them.
enum class PrimitiveType { None, Box, Capsule, Cylinder, Sphere, Quad, Plane };
template <>
struct EnumNames<PrimitiveType> {
    static constexpr std::string_view names[] = {"None", "Box", "Capsule", "Cylinder", "Sphere", "Quad", "Plane"};
};
template <>
struct FieldCodec<PrimitiveType> : NamedEnumCodec<PrimitiveType> {};

// A part of a segmented body that follows one bone as a whole: a shape placed in the
// bone's space (the bone's end at its centre plus half its length along the bone).
struct MeshPiece {
    std::string bone;  // the bone's name below the character (see SkinnedMeshRenderer)
    PrimitiveType shape = PrimitiveType::Box;
    Vector3 center;
    Vector3 size{1, 1, 1};
    bool operator==(const MeshPiece&) const = default;
};

// What a renderer draws: a shape with its local bounds and the names of its blend shapes,
// or a body made of pieces that follow the bones of a rig (the bounds then hold the
// body in every pose).
class Mesh {
public:
    Mesh(std::string name, PrimitiveType shape, Bounds localBounds, std::vector<std::string> blendShapes = {},
         std::vector<MeshPiece> pieces = {})
        : name_(std::move(name)), shape_(shape), bounds_(localBounds), blendShapes_(std::move(blendShapes)),
          pieces_(std::move(pieces)) {}

    // The shared unit mesh of a primitive.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType shape);
    static Bounds PrimitiveBounds(PrimitiveType shape);

    const std::string& name() const { return name_; }
    PrimitiveType primitive() const { return shape_; }
    const Bounds& bounds() const { return bounds_; }

    int blendShapeCount() const { return int(blendShapes_.size()); }
    // Empty for an index out of range.
    const std::string& GetBlendShapeName(int index) const;
    // -1 when there is none of that name.
    int GetBlendShapeIndex(std::string_view name) const;
    // A blend shape that reshapes a primitive mesh: its bounds at full weight (100), the
    // mesh's own bounds standing for weight 0. Shapes without one change nothing drawn.
    void SetBlendShapeBounds(int index, Bounds atFullWeight);
    const Bounds* GetBlendShapeBounds(int index) const;
    // The bounds as the weights (by blend shape, 0 to 100) morph them.
    Bounds MorphedBounds(const std::vector<float>& weights) const;
    bool morphs() const { return !morphBounds_.empty(); }

    const std::vector<MeshPiece>& pieces() const { return pieces_; }

private:
    std::string name_;
    PrimitiveType shape_;
    Bounds bounds_;
    std::vector<std::string> blendShapes_;
    std::vector<std::pair<int, Bounds>> morphBounds_;  // by blend shape index
    std::vector<MeshPiece> pieces_;
};

using MeshPtr = std::shared_ptr<const Mesh>;

// In files: a primitive's name ("Box"), or {"name": "Body", "primitive": "Capsule",
// "center": [0, 0.9, 0], "size": [0.5, 1.8, 0.4], "blendShapes": ["Fat", "Thin"]}
// (centre and size default to the primitive's); a blend shape that reshapes the primitive
// is {"name": "Deflated", "center": [...], "size": [...]} at full weight; a body adds "pieces": [{"bone":
// "Bip001 L Calf", "primitive": "Capsule", "center": [0, -0.2, 0], "size": [...]}, ...].
template <>
struct FieldCodec<MeshPtr> {
    static void Read(const Json& j, MeshPtr& out, LoadContext& ctx);
    static Json Write(const MeshPtr& m);
    static void Copy(const MeshPtr& src, MeshPtr& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
