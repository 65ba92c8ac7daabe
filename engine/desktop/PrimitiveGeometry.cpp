/*
 * Builds triangle meshes for the primitive shapes, joins them into bodies and furniture, and works
 * out which faces share an edge. Round shapes are lists of rings handed to AddLathe(), flat ones
 * go through AddQuad(), and the composing functions append to a mesh by shifting the new indices
 * past the vertices already there. For bodies, BodyStrayOf() measures how far the faces of each
 * detail level fall short of the true shape, and BodyDetailLevel() picks a level from that and the
 * size on screen. MeshEdges() matches corners by position, and PartsOf() uses its edges to group
 * faces into connected parts.
 */
#include "engine/desktop/PrimitiveGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <unordered_map>

namespace engine {

namespace {
// Adds a quad a-b-c-d (counter-clockwise seen from outside) with one normal.
void AddQuad(MeshGeometry& g, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    auto base = std::uint32_t(g.vertices.size());
    g.vertices.push_back({a, n, {0, 0}});
    g.vertices.push_back({b, n, {1, 0}});
    g.vertices.push_back({c, n, {1, 1}});
    g.vertices.push_back({d, n, {0, 1}});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) g.indices.push_back(base + i);
}

// A surface of revolution around y: `rings` gives (radius, height) from the bottom up,
// with the outward normal's (horizontal, vertical) parts.
struct Ring {
    float radius, y, nr, ny;
};
// A pole (a ring of no radius) is one vertex and closes with a fan: every vertex and
// every face of no area would still cost a software rasteriser its work. For the same
// reason a ring closes on its first vertex instead of repeating it at the seam.
void AddLathe(MeshGeometry& g, const std::vector<Ring>& rings, int slices) {
    std::vector<std::uint32_t> first(rings.size());
    // A small threshold rather than zero, because the cosine of a rounded right angle does not
    // come out as exactly 0.
    auto pole = [&](std::size_t r) { return rings[r].radius < 1e-5f; };
    for (std::size_t r = 0; r < rings.size(); ++r) {
        first[r] = std::uint32_t(g.vertices.size());
        const Ring& ring = rings[r];
        for (int s = 0; s < (pole(r) ? 1 : slices); ++s) {
            float a = 2 * Mathf::PI * float(s) / float(slices);
            float cx = std::cos(a), sz = std::sin(a);
            g.vertices.push_back({{ring.radius * cx, ring.y, ring.radius * sz},
                                  Vector3{ring.nr * cx, ring.ny, ring.nr * sz}.normalized(),
                                  {float(s) / float(slices), float(r) / float(rings.size() - 1)}});
        }
    }
    // The slice wraps, so the last face of a ring ends on slice 0; at a pole any slice gives the
    // single vertex.
    auto at = [&](std::size_t r, int s) { return first[r] + (pole(r) ? 0u : std::uint32_t(s % slices)); };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < slices; ++s) {
            // Corners a and b lie on the lower ring, d and c above them. At a lower pole a and b
            // are the same vertex and at an upper pole c and d are, so the triangle using both is
            // left out and one remains.
            std::uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            // Angles grow from +x towards +z: seen from outside, that runs right to left.
            if (!pole(r)) g.indices.insert(g.indices.end(), {a, c, b});
            if (!pole(r + 1)) g.indices.insert(g.indices.end(), {a, d, c});
        }
}

// The rim has vertices of its own even where a wall has some at the same place, since the normals
// differ and the edge must stay sharp.
void AddDisc(MeshGeometry& g, float y, float radius, bool up, int slices) {
    auto centre = std::uint32_t(g.vertices.size());
    Vector3 n{0, up ? 1.0f : -1.0f, 0};
    g.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s < slices; ++s) {
        float a = 2 * Mathf::PI * float(s) / float(slices);
        g.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n,
                              {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
    }
    for (int s = 0; s < slices; ++s) {
        std::uint32_t a = centre + 1 + std::uint32_t(s), b = centre + 1 + std::uint32_t((s + 1) % slices);
        // Rim angles run from +x towards +z, which is clockwise seen from above, so the upward
        // face takes its rim vertices in reverse.
        if (up) {
            for (std::uint32_t i : {centre, b, a}) g.indices.push_back(i);
        } else {
            for (std::uint32_t i : {centre, a, b}) g.indices.push_back(i);
        }
    }
}

// Appends stacks + 1 rings from the bottom up, the order AddLathe() needs to wind its faces
// outwards.
void AddHemisphere(std::vector<Ring>& rings, float centreY, bool top, int stacks) {
    for (int i = 0; i <= stacks; ++i) {
        float t = float(i) / float(stacks);
        // Bottom cap: from the pole up to the equator; top cap: from the equator up.
        float phi = top ? t * Mathf::PI * 0.5f : -Mathf::PI * 0.5f + t * Mathf::PI * 0.5f;
        float r = 0.5f * std::cos(phi), y = 0.5f * std::sin(phi);
        rings.push_back({r, centreY + y, std::cos(phi), std::sin(phi)});
    }
}
}  // namespace

MeshGeometry MakeBox() {
    MeshGeometry g;
    const float h = 0.5f;
    AddQuad(g, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    AddQuad(g, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    AddQuad(g, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    AddQuad(g, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    AddQuad(g, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    AddQuad(g, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return g;
}

// The first and last rings are poles, so the default 20 slices and 12 stacks give 11 * 20 + 2 =
// 222 vertices and 440 triangles.
MeshGeometry MakeSphere(int slices, int stacks) {
    MeshGeometry g;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float phi = -Mathf::PI * 0.5f + Mathf::PI * float(i) / float(stacks);
        rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
    }
    AddLathe(g, rings, slices);
    return g;
}

MeshGeometry MakeCylinder(int slices) {
    MeshGeometry g;
    // Both rings have level normals, so the wall shades as round across and straight up and down.
    AddLathe(g, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, slices);
    AddDisc(g, 1, 0.5f, true, slices);
    AddDisc(g, -1, 0.5f, false, slices);
    return g;
}

MeshGeometry MakeCapsule(int slices, int capStacks) {
    MeshGeometry g;
    std::vector<Ring> rings;
    // The lower cap ends and the upper one begins with a ring of full radius, at heights -0.5 and
    // 0.5; the lathe joins those two into the straight wall.
    AddHemisphere(rings, -0.5f, false, capStacks);
    AddHemisphere(rings, 0.5f, true, capStacks);
    AddLathe(g, rings, slices);
    return g;
}

MeshGeometry MakeQuad() {
    MeshGeometry g;
    // The first edge runs upwards here, while AddQuad() lays u along it, so the texture
    // coordinates are set again below.
    AddQuad(g, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
    // Texture coordinates run left to right and bottom to top as seen from the front.
    g.vertices[0].uv = {0, 0}, g.vertices[1].uv = {0, 1}, g.vertices[2].uv = {1, 1}, g.vertices[3].uv = {1, 0};
    return g;
}

MeshGeometry MakePlane() {
    MeshGeometry g;
    AddQuad(g, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
    return g;
}

MeshGeometry MakeBodyPiece(const MeshPiece& p, int level) {
    struct Detail {
        int sphereSlices, sphereStacks, cylinderSlices, capsuleSlices, capsuleStacks;
    };
    // One row per level, in the order of the fields above. The coarsest sphere has 3 slices and 2
    // stacks: two poles and a ring of three, 6 triangles.
    static constexpr Detail kDetails[kBodyDetailLevels] = {
        {10, 6, 8, 8, 2}, {8, 5, 6, 6, 2}, {6, 4, 6, 6, 1}, {4, 2, 4, 4, 1}, {3, 2, 3, 3, 1}};
    const Detail& d = kDetails[std::clamp(level, 0, kBodyDetailLevels - 1)];
    MeshGeometry g;
    switch (p.shape) {
        case PrimitiveType::Box: g = MakeBox(); break;
        case PrimitiveType::Sphere: g = MakeSphere(d.sphereSlices, d.sphereStacks); break;
        case PrimitiveType::Cylinder: g = MakeCylinder(d.cylinderSlices); break;
        case PrimitiveType::Capsule: g = MakeCapsule(d.capsuleSlices, d.capsuleStacks); break;
        case PrimitiveType::Quad: g = MakeQuad(); break;
        case PrimitiveType::Plane: g = MakePlane(); break;
        case PrimitiveType::None: return g;
    }
    // The factors compare the wanted size with the unit shape's: a capsule of 0.3 x 1 x 0.3 scales
    // by 0.3, 0.5 and 0.3. An axis on which the unit shape is flat keeps the factor 1, which
    // avoids dividing by zero.
    Vector3 unit = Mesh::PrimitiveBounds(p.shape).size();
    auto ratio = [](float a, float b) { return a > 0 ? b / a : 1.0f; };
    Vector3 s{ratio(unit.x, p.size.x), ratio(unit.y, p.size.y), ratio(unit.z, p.size.z)};
    for (MeshVertex& v : g.vertices) {
        v.position = Vector3{v.position.x * s.x, v.position.y * s.y, v.position.z * s.z} + p.center;
        // A stretched surface's normals lean the other way: scaled by the inverse.
        Vector3 n{s.x != 0 ? v.normal.x / s.x : 0, s.y != 0 ? v.normal.y / s.y : 0, s.z != 0 ? v.normal.z / s.z : 0};
        v.normal = n.normalized();
    }
    return g;
}

namespace {
// The deepest a face centre of the piece at that level lies inside the piece's true shape:
// an ellipsoid of its size, or a capsule of its height round a core that ends its radius
// short of either end; measured once that is stretched round to its largest radius, which
// makes no face centre shallower.
float PieceStray(const MeshPiece& p, int level) {
    // Only spheres and capsules are measured; the other shapes count as exact and never hold back
    // a coarser level.
    if (p.shape != PrimitiveType::Sphere && p.shape != PrimitiveType::Capsule) return 0;
    const Vector3 half = p.size * 0.5f;
    if (half.x <= 0 || half.y <= 0 || half.z <= 0) return 0;
    const bool capsule = p.shape == PrimitiveType::Capsule;
    const float radius = capsule ? std::max(half.x, half.z) : std::max({half.x, half.y, half.z});
    // A sphere piece with half sizes 0.1, 0.2, 0.1 has radius 0.2 and stretches by 2, 1, 2, after
    // which depth is simply the radius less the distance from the centre.
    const Vector3 stretch{radius / half.x, capsule ? 1 : radius / half.y, radius / half.z};
    // Half the length of the capsule's straight part: a half height of 0.5 with radius 0.2 leaves
    // 0.3. A piece shorter than it is wide has none.
    const float core = capsule ? std::max(0.0f, half.y - radius) : 0;
    const MeshGeometry g = MakeBodyPiece(p, level);
    float worst = 0;
    for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const Vector3 c = (g.vertices[g.indices[i]].position + g.vertices[g.indices[i + 1]].position +
                           g.vertices[g.indices[i + 2]].position) * (1.0f / 3) - p.center;
        // Taking the core off the height moves the cap's centre to the origin; beside the straight
        // part the height becomes 0 and only the distance from the axis counts.
        const Vector3 q{c.x * stretch.x, std::max(0.0f, std::fabs(c.y) - core) * stretch.y, c.z * stretch.z};
        worst = std::max(worst, radius - q.magnitude());
    }
    return worst;
}
}  // namespace

// The worst piece decides for the whole body. With no pieces every entry is 0, so
// BodyDetailLevel() goes to the coarsest level.
BodyStray BodyStrayOf(const std::vector<MeshPiece>& pieces) {
    BodyStray stray{};
    for (int level = 0; level < kBodyDetailLevels; ++level)
        for (const MeshPiece& p : pieces) stray[std::size_t(level)] = std::max(stray[std::size_t(level)], PieceStray(p, level));
    return stray;
}

// Climbs until the next level would stray too far. With strays of 0.002, 0.003, 0.006 and 0.02 at
// 500 pixels a unit, levels 1 and 2 stray 1.5 and 3 pixels and level 3 strays 10, so the answer is
// 2. Level 0 is the fallback and is not tested; levels beyond the first failure are not looked at.
int BodyDetailLevel(const BodyStray& stray, float pixelsPerUnit) {
    int level = 0;
    while (level < kBodyDetailLevels - 1 && stray[std::size_t(level + 1)] * pixelsPerUnit <= kBodyStrayPixels) ++level;
    return level;
}

MeshGeometry MakeBody(const std::vector<MeshPiece>& pieces, int level) {
    MeshGeometry body;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const MeshGeometry g = MakeBodyPiece(pieces[i], level);
        auto base = std::uint32_t(body.vertices.size());
        body.vertices.insert(body.vertices.end(), g.vertices.begin(), g.vertices.end());
        // The bone number is the piece's place in the list, so the bone matrices must be supplied
        // in the same order.
        body.bones.insert(body.bones.end(), g.vertices.size(), float(i));
        for (std::uint32_t k : g.indices) body.indices.push_back(base + k);
    }
    return body;
}

void AddHexahedron(MeshGeometry& g, const std::array<Vector3, 8>& c, bool bottom) {
    Vector3 centroid = Vector3::zero();
    for (const Vector3& v : c) centroid = centroid + v * 0.125f;
    static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    // The bottom face comes first in the table so that skipping one entry leaves it out.
    for (const auto& f : std::span(kFaces).subspan(bottom ? 0 : 1)) {
        Vector3 a = c[std::size_t(f[0])], b = c[std::size_t(f[1])], d = c[std::size_t(f[2])], e = c[std::size_t(f[3])];
        // The cross product of the diagonals still gives a normal when two neighbouring corners
        // coincide and the face is a triangle. Its length is twice the area, so the test below
        // drops faces under about 5e-7 square units.
        Vector3 n = Vector3::Cross(d - a, e - b);
        if (n.sqrMagnitude() < 1e-12f) continue;  // a face squeezed to a line
        n = n.normalized();
        // A normal pointing towards the middle means the corners run the wrong way round. Swapping
        // two opposite corners reverses the winding, and the normal is turned to match. This
        // relies on the shape being convex enough for its centroid to lie behind each face.
        if (Vector3::Dot(n, (a + b + d + e) * 0.25f - centroid) < 0) {
            std::swap(b, e);
            n = n * -1.0f;
        }
        AddQuad(g, a, b, d, e, n);
    }
}

void AddBox(MeshGeometry& g, Vector3 center, Vector3 size, bool bottom) {
    Vector3 h = size * 0.5f;
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const int k = i % 4;
        // Follows the corner order AddHexahedron() expects: corner 5 has k = 1 and is in the top
        // four, so it sits at +x, -z, +y.
        const float x = (k == 1 || k == 2) ? h.x : -h.x, z = k >= 2 ? h.z : -h.z, y = i >= 4 ? h.y : -h.y;
        corners[std::size_t(i)] = center + Vector3{x, y, z};
    }
    AddHexahedron(g, corners, bottom);
}

void AddPart(MeshGeometry& g, const MeshGeometry& part, Vector3 offset, Quaternion rotation, Vector3 scale) {
    auto base = std::uint32_t(g.vertices.size());
    // Each vertex is taken by value, so `part` stays as it was and can be added again elsewhere.
    for (MeshVertex v : part.vertices) {
        v.position = rotation * Vector3{v.position.x * scale.x, v.position.y * scale.y, v.position.z * scale.z} + offset;
        // Dividing keeps a normal square to a stretched face: with a scale of 2, 1, 1 a normal of
        // (0.71, 0.71, 0) becomes (0.35, 0.71, 0) before it is normalised. A flattened axis adds
        // nothing.
        Vector3 n{scale.x != 0 ? v.normal.x / scale.x : 0, scale.y != 0 ? v.normal.y / scale.y : 0,
                  scale.z != 0 ? v.normal.z / scale.z : 0};
        v.normal = (rotation * n).normalized();
        g.vertices.push_back(v);
    }
    for (std::uint32_t k : part.indices) g.indices.push_back(base + k);
}

std::vector<MeshEdge> MeshEdges(const MeshGeometry& g) {
    // Corners by position, exactly: the faces of one part are made from the same numbers.
    std::map<std::array<float, 3>, std::uint32_t> corners;
    // Maps each vertex to a number shared by all vertices at its position; a new position takes
    // the next free number.
    std::vector<std::uint32_t> corner(g.vertices.size());
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        const Vector3& p = g.vertices[i].position;
        corner[i] = corners.try_emplace({p.x, p.y, p.z}, std::uint32_t(corners.size())).first->second;
    }
    std::vector<MeshEdge> edges;
    std::unordered_map<std::uint64_t, std::size_t> at;
    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3)
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t a = g.indices[t + std::size_t(i)], b = g.indices[t + std::size_t((i + 1) % 3)];
            // The smaller corner number goes first, so two faces that run along the edge in
            // opposite directions find the same key.
            const std::uint32_t ca = std::min(corner[a], corner[b]), cb = std::max(corner[a], corner[b]);
            // An edge whose ends share a position has no length and would join faces that only
            // touch at a point.
            if (ca == cb) continue;
            const auto face = std::uint32_t(t / 3);
            const auto [it, added] = at.try_emplace(std::uint64_t(ca) << 32 | cb, edges.size());
            if (!added && edges[it->second].faces[1] == MeshEdge::kNoFace) {
                edges[it->second].faces[1] = face;
            } else {
                // A third face on the same edge starts a new entry, and the map now points there,
                // so a fourth face would pair with the third and not with the first two.
                if (!added) it->second = edges.size();
                edges.push_back({a, b, {face, MeshEdge::kNoFace}});
            }
        }
    return edges;
}

// Faces joined by edges are merged into sets, the sets are numbered, and a counting sort then lays
// faces and edges out part by part.
MeshParts PartsOf(const MeshGeometry& g) {
    const std::vector<MeshEdge> edges = MeshEdges(g);
    const std::size_t faces = g.indices.size() / 3;
    std::vector<std::uint32_t> root(faces);
    for (std::uint32_t f = 0; f < faces; ++f) root[f] = f;
    // Follows the links to the face that stands for the whole set, shortening the path on the way
    // so later searches are quick.
    auto find = [&](std::uint32_t f) {
        while (root[f] != f) f = root[f] = root[root[f]];
        return f;
    };
    for (const MeshEdge& e : edges)
        if (e.faces[1] != MeshEdge::kNoFace) root[find(e.faces[0])] = find(e.faces[1]);
    // Parts numbered in the order of their first faces.
    std::vector<std::uint32_t> part(faces), number(faces, MeshEdge::kNoFace);
    std::uint32_t parts = 0;
    for (std::uint32_t f = 0; f < faces; ++f) {
        std::uint32_t& n = number[find(f)];
        if (n == MeshEdge::kNoFace) n = parts++;
        part[f] = n;
    }
    MeshParts out;
    // Counts go in one place late so that the running sum turns them into starts: parts of 12 and
    // 4 faces are counted as 0, 12, 4 and become 0, 12, 16. The last entry is the total.
    out.faceStarts.assign(parts + 1, 0);
    out.edgeStarts.assign(parts + 1, 0);
    for (std::uint32_t f = 0; f < faces; ++f) ++out.faceStarts[part[f] + 1];
    for (const MeshEdge& e : edges) ++out.edgeStarts[part[e.faces[0]] + 1];
    for (std::uint32_t p = 0; p < parts; ++p) {
        out.faceStarts[p + 1] += out.faceStarts[p];
        out.edgeStarts[p + 1] += out.edgeStarts[p];
    }
    out.faces.resize(faces);
    out.edges.resize(edges.size());
    // Copies serve as write positions, leaving the starts themselves unchanged. The closing total
    // is left off, which also holds for a mesh without faces, where it is the only entry.
    std::vector<std::uint32_t> faceAt(out.faceStarts.begin(), out.faceStarts.end() - 1);
    std::vector<std::uint32_t> edgeAt(out.edgeStarts.begin(), out.edgeStarts.end() - 1);
    for (std::uint32_t f = 0; f < faces; ++f) out.faces[faceAt[part[f]]++] = f;
    // Looking at the first face is enough, since both faces of a shared edge were merged into one
    // part.
    for (const MeshEdge& e : edges) out.edges[edgeAt[part[e.faces[0]]]++] = e;
    return out;
}

}  // namespace engine
