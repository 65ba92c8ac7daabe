/*
 * Describes meshes by a primitive shape, a bounding box, named blend shapes and pieces tied to
 * bones, and converts them to and from JSON. Each plain primitive exists once and is shared, and
 * Write recognises it by its pointer to save just its name. A mesh read from a description is
 * always a new object, with the primitive's box as the default for its own centre and size. Blend
 * shapes may carry a box of their own, kept in a separate list by index, which MorphedBounds mixes
 * into the mesh's box by weight.
 */
#include "engine/render/Mesh.h"

#include <array>

#include "engine/render/JsonKeys.h"

namespace engine {

// The box of each shape at scale 1. A quad has no depth and a plane no height, so their boxes are
// flat.
Bounds Mesh::PrimitiveBounds(PrimitiveType shape) {
    switch (shape) {
    case PrimitiveType::None: return {};
    case PrimitiveType::Box:
    case PrimitiveType::Sphere: return {Vector3::zero(), {1, 1, 1}};
    case PrimitiveType::Capsule:
    case PrimitiveType::Cylinder: return {Vector3::zero(), {1, 2, 1}};
    case PrimitiveType::Quad: return {Vector3::zero(), {1, 1, 0}};
    case PrimitiveType::Plane: return {Vector3::zero(), {10, 0, 10}};
    }
    // Reached only by a value outside the enum, such as one cast from a number.
    return {};
}

MeshPtr Mesh::Primitive(PrimitiveType shape) {
    // Built once, on the first call. The enum's values serve as indexes into the names, so they
    // must run from 0 in the same order as that list.
    static const auto meshes = [] {
        std::array<MeshPtr, std::size(EnumNames<PrimitiveType>::names)> m;
        for (std::size_t i = 0; i < m.size(); ++i) {
            auto t = PrimitiveType(i);
            m[i] = std::make_shared<Mesh>(std::string(EnumNames<PrimitiveType>::names[i]), t, PrimitiveBounds(t));
        }
        return m;
    }();
    // A value outside the list throws instead of reading past the end.
    return meshes.at(std::size_t(shape));
}

const std::string& Mesh::GetBlendShapeName(int index) const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::string none;
    return index >= 0 && index < blendShapeCount() ? blendShapes_[std::size_t(index)] : none;
}

int Mesh::GetBlendShapeIndex(std::string_view name) const {
    for (std::size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i] == name) return int(i);
    return -1;
}

// Keeps at most one box per shape by overwriting an earlier one; MorphedBounds would otherwise
// count that shape twice. An index with no blend shape is ignored.
void Mesh::SetBlendShapeBounds(int index, Bounds atFullWeight) {
    if (index < 0 || index >= blendShapeCount()) return;
    for (auto& [shape, bounds] : morphBounds_)
        if (shape == index) {
            bounds = atFullWeight;
            return;
        }
    morphBounds_.emplace_back(index, atFullWeight);
}

// Null means the shape has no box of its own. The pointer leads into the list, so do not keep it
// across a SetBlendShapeBounds call, which may move the entries.
const Bounds* Mesh::GetBlendShapeBounds(int index) const {
    for (const auto& [shape, bounds] : morphBounds_)
        if (shape == index) return &bounds;
    return nullptr;
}

// Each shape adds its difference from the base box, scaled by its weight out of 100, and several
// shapes add up. With a base size of 1 and a target of 3, weight 50 gives 1 + 2 * 0.5 = 2. Shapes
// beyond the end of the weights count as 0, and weights are not clamped, so 150 gives 4.
Bounds Mesh::MorphedBounds(const std::vector<float>& weights) const {
    Vector3 center = bounds_.center, size = bounds_.size();
    for (const auto& [shape, target] : morphBounds_) {
        float w = std::size_t(shape) < weights.size() ? weights[std::size_t(shape)] / 100.0f : 0.0f;
        center += (target.center - bounds_.center) * w;
        size += (target.size() - bounds_.size()) * w;
    }
    return Bounds(center, size);
}

void FieldCodec<MeshPtr>::Read(const Json& j, MeshPtr& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return;
    }
    PrimitiveType shape = PrimitiveType::None;
    if (j.is_string()) {
        FieldCodec<PrimitiveType>::Read(j, shape, ctx);
        // A bare name yields the shared primitive, not a new mesh.
        out = Mesh::Primitive(shape);
        return;
    }
    if (!j.is_object()) return ctx.Error("expected a primitive's name or a mesh description");
    // An unknown key at this level is reported and reading goes on; inside a blend shape or a
    // piece it ends the read and leaves out unchanged.
    if (auto key = UnknownKey(j, {"name", "primitive", "center", "size", "blendShapes", "pieces"}); !key.empty())
        ctx.Error("mesh: unknown key '" + key + "'");
    if (auto it = j.find("primitive"); it != j.end()) FieldCodec<PrimitiveType>::Read(*it, shape, ctx);
    // The primitive has to be known first, since its box supplies whichever of centre and size the
    // description omits.
    Bounds b = Mesh::PrimitiveBounds(shape);
    Vector3 center = b.center, size = b.size();
    if (auto it = j.find("center"); it != j.end()) FieldCodec<Vector3>::Read(*it, center, ctx);
    if (auto it = j.find("size"); it != j.end()) FieldCodec<Vector3>::Read(*it, size, ctx);
    std::vector<std::string> shapes;
    std::vector<std::pair<int, Bounds>> morphs;
    if (auto it = j.find("blendShapes"); it != j.end()) {
        if (!it->is_array()) return ctx.Error("mesh: 'blendShapes' must be a list");
        for (const Json& s : *it) {
            if (s.is_string()) {
                shapes.push_back(s.get<std::string>());
                continue;
            }
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                return ctx.Error("mesh: a blend shape is a name or {\"name\", \"center\", \"size\"}");
            if (auto key = UnknownKey(s, {"name", "center", "size"}); !key.empty())
                return ctx.Error("mesh blend shape: unknown key '" + key + "'");
            // Starts from the mesh's final box, so a shape that gives only a size keeps the mesh's
            // centre and adds no shift when morphing.
            Vector3 c = center, z = size;
            if (auto f = s.find("center"); f != s.end()) FieldCodec<Vector3>::Read(*f, c, ctx);
            if (auto f = s.find("size"); f != s.end()) FieldCodec<Vector3>::Read(*f, z, ctx);
            // Taken before the name is added, the count is this shape's index: after one plain
            // name, a shape with a box gets 1.
            morphs.emplace_back(int(shapes.size()), Bounds(c, z));
            shapes.push_back(s["name"].get<std::string>());
        }
    }
    std::string name;
    if (auto it = j.find("name"); it != j.end()) FieldCodec<std::string>::Read(*it, name, ctx);
    std::vector<MeshPiece> pieces;
    if (auto it = j.find("pieces"); it != j.end()) {
        if (!it->is_array()) return ctx.Error("mesh: 'pieces' must be a list");
        for (const Json& p : *it) {
            if (!p.is_object()) return ctx.Error("mesh: a piece must be an object");
            if (auto key = UnknownKey(p, {"bone", "primitive", "center", "size"}); !key.empty())
                return ctx.Error("mesh piece: unknown key '" + key + "'");
            MeshPiece piece;
            auto bone = p.find("bone");
            if (bone == p.end() || !bone->is_string() || bone->get<std::string>().empty())
                return ctx.Error("mesh piece: 'bone' must name a bone");
            piece.bone = bone->get<std::string>();
            if (auto f = p.find("primitive"); f != p.end()) FieldCodec<PrimitiveType>::Read(*f, piece.shape, ctx);
            // The default size comes from the piece's own primitive, not the mesh's, so it must
            // follow the primitive and precede the "size" key.
            piece.size = Mesh::PrimitiveBounds(piece.shape).size();
            if (auto f = p.find("center"); f != p.end()) FieldCodec<Vector3>::Read(*f, piece.center, ctx);
            if (auto f = p.find("size"); f != p.end()) FieldCodec<Vector3>::Read(*f, piece.size, ctx);
            pieces.push_back(std::move(piece));
        }
    }
    auto mesh = std::make_shared<Mesh>(std::move(name), shape, Bounds(center, size), std::move(shapes), std::move(pieces));
    // The boxes wait until the mesh exists, because SetBlendShapeBounds checks each index against
    // the mesh's own blend shapes.
    for (const auto& [index, bounds] : morphs) mesh->SetBlendShapeBounds(index, bounds);
    out = std::move(mesh);
}

Json FieldCodec<MeshPtr>::Write(const MeshPtr& m) {
    if (!m) return nullptr;
    // Compares pointers, not contents: a described mesh that happens to equal a primitive is still
    // written in full, so it reads back as its own object.
    if (m == Mesh::Primitive(m->primitive())) return FieldCodec<PrimitiveType>::Write(m->primitive());
    Json shapes = Json::array();
    for (int i = 0; i < m->blendShapeCount(); ++i) {
        const Bounds* b = m->GetBlendShapeBounds(i);
        // A shape without a box is written as a plain name, so reading it back does not give it
        // one.
        shapes.push_back(b ? Json{{"name", m->GetBlendShapeName(i)}, {"center", FieldCodec<Vector3>::Write(b->center)},
                                  {"size", FieldCodec<Vector3>::Write(b->size())}}
                           : Json(m->GetBlendShapeName(i)));
    }
    Json out = {{"name", m->name()},
                {"primitive", FieldCodec<PrimitiveType>::Write(m->primitive())},
                {"center", FieldCodec<Vector3>::Write(m->bounds().center)},
                {"size", FieldCodec<Vector3>::Write(m->bounds().size())},
                {"blendShapes", shapes}};
    if (!m->pieces().empty()) {
        Json pieces = Json::array();
        for (const MeshPiece& p : m->pieces())
            pieces.push_back({{"bone", p.bone},
                              {"primitive", FieldCodec<PrimitiveType>::Write(p.shape)},
                              {"center", FieldCodec<Vector3>::Write(p.center)},
                              {"size", FieldCodec<Vector3>::Write(p.size)}});
        out["pieces"] = std::move(pieces);
    }
    return out;
}

}  // namespace engine
