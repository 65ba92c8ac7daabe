#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <vector>
#include <limits>

#include "engine/desktop/Mat4.h"
#include "engine/desktop/PrimitiveGeometry.h"

namespace engine {
namespace {

TEST(PrimitiveGeometryTest, ShapesHaveTheirUnitSizesAndFaceOutwards) {
    struct Case {
        const char* name;
        std::function<MeshGeometry()> make;
        Vector3 size;
    };
    for (const Case& c : {Case{"box", [] { return MakeBox(); }, {1, 1, 1}},
                          Case{"sphere", [] { return MakeSphere(); }, {1, 1, 1}},
                          Case{"cylinder", [] { return MakeCylinder(); }, {1, 2, 1}},
                          Case{"capsule", [] { return MakeCapsule(); }, {1, 2, 1}},
                          Case{"coarse sphere", [] { return MakeSphere(4, 2); }, {1, 1, 1}},
                          Case{"coarse capsule", [] { return MakeCapsule(4, 1); }, {1, 2, 1}},
                          Case{"quad", [] { return MakeQuad(); }, {1, 1, 0}},
                          Case{"plane", [] { return MakePlane(); }, {10, 0, 10}},
                          Case{"box from corners", [] { MeshGeometry g; AddBox(g, {}, {1, 2, 3}); return g; }, {1, 2, 3}},
                          // Top corners first: the faces still wind outwards.
                          Case{"hexahedron upside down",
                               [] {
                                   MeshGeometry g;
                                   AddHexahedron(g, {Vector3{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1},
                                                     {-0.5f, -1, -0.5f}, {0.5f, -1, -0.5f}, {0.5f, -1, 0.5f}, {-0.5f, -1, 0.5f}});
                                   return g;
                               },
                               {2, 2, 2}},
                          // Stretched and laid along z: normals stay unit and perpendicular.
                          Case{"turned part",
                               [] {
                                   MeshGeometry g;
                                   AddPart(g, MakeCylinder(), {}, Quaternion::AngleAxis(90, Vector3::right()), {0.5f, 1.5f, 0.5f});
                                   return g;
                               },
                               {0.5f, 0.5f, 3}}}) {
        MeshGeometry g = c.make();
        ASSERT_FALSE(g.indices.empty()) << c.name;
        ASSERT_EQ(g.indices.size() % 3, 0u) << c.name;
        constexpr float inf = std::numeric_limits<float>::infinity();
        Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
        for (const MeshVertex& v : g.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
            ASSERT_NEAR(v.normal.magnitude(), 1.0f, 1e-4f) << c.name;
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(hi[axis] - lo[axis], c.size[axis], 1e-4f) << c.name << " axis " << axis;
            EXPECT_NEAR(hi[axis] + lo[axis], 0.0f, 1e-4f) << c.name << " is centred";
        }
        // Winding agrees with the normals, so back faces can be dropped; no face is
        // without area (at a pole), since each costs the rasteriser as much as a seen one.
        for (std::size_t i = 0; i < g.indices.size(); i += 3) {
            const MeshVertex &a = g.vertices[g.indices[i]], &b = g.vertices[g.indices[i + 1]],
                             &d = g.vertices[g.indices[i + 2]];
            Vector3 face = Vector3::Cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(face.magnitude(), 1e-7f) << c.name << " triangle " << i / 3 << " has no area";
            ASSERT_GT(Vector3::Dot(face, a.normal + b.normal + d.normal), 0.0f) << c.name << " triangle " << i / 3;
        }
        // Every vertex is used and none repeats another (same place, same normal): each
        // one is shaded, seams included.
        std::vector<bool> used(g.vertices.size());
        for (std::uint32_t i : g.indices) used[i] = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << c.name;
        std::set<std::array<long, 6>> seen;
        for (const MeshVertex& v : g.vertices) {
            auto q = [](float f) { return std::lround(f * 1e4f); };
            EXPECT_TRUE(seen.insert({q(v.position.x), q(v.position.y), q(v.position.z), q(v.normal.x), q(v.normal.y),
                                     q(v.normal.z)})
                            .second)
                << c.name << " repeats a vertex at " << v.position.x << " " << v.position.y << " " << v.position.z;
        }
    }
}

// Edges are matched by position, though flat faces each have their own corners: inside a
// closed shape every edge has a face on either side; only an open one has edges of one.
// Faces joined by edges make a part.
TEST(PrimitiveGeometryTest, EdgesKnowTheFacesOnEitherSideAndMakeParts) {
    MeshGeometry open, two;
    AddBox(open, {0, 0, 0}, {1, 1, 1}, false);
    AddBox(two, {0, 0, 0}, {1, 1, 1});
    AddBox(two, {0, 0.5f, -0.6f}, {0.2f, 0.2f, 0.2f});  // standing on the first's face, in front
    struct Case {
        const char* what;
        MeshGeometry g;
        std::size_t edges, openEdges, parts;
    };
    const Case cases[] = {
        {"a quad", MakeQuad(), 5, 4, 1},
        {"a box", MakeBox(), 18, 0, 1},
        {"a box without its bottom", open, 17, 4, 1},
        {"a sphere", MakeSphere(6, 4), 0, 0, 1},
        {"a box on a box", two, 36, 0, 2},
    };
    for (const Case& c : cases) {
        const MeshParts parts = PartsOf(c.g);
        EXPECT_EQ(parts.size(), c.parts) << c.what;
        EXPECT_EQ(parts.faces.size(), c.g.indices.size() / 3) << c.what;
        std::set<std::uint32_t> faces(parts.faces.begin(), parts.faces.end());
        EXPECT_EQ(faces.size(), parts.faces.size()) << c.what << ": a face in two parts";
        // Each edge goes with the part of its faces.
        for (std::size_t p = 0; p < parts.size(); ++p)
            for (std::uint32_t i = parts.edgeStarts[p]; i < parts.edgeStarts[p + 1]; ++i)
                for (std::uint32_t f : parts.edges[i].faces)
                    if (f != MeshEdge::kNoFace)
                        EXPECT_TRUE(std::find(parts.faces.begin() + parts.faceStarts[p],
                                              parts.faces.begin() + parts.faceStarts[p + 1], f) !=
                                    parts.faces.begin() + parts.faceStarts[p + 1])
                            << c.what;
        const std::vector<MeshEdge>& edges = parts.edges;
        if (c.edges) EXPECT_EQ(edges.size(), c.edges) << c.what;
        std::size_t openEdges = 0;
        for (const MeshEdge& e : edges) {
            if (e.faces[1] == MeshEdge::kNoFace) ++openEdges;
            ASSERT_LT(e.faces[0], c.g.indices.size() / 3);
            // Its ends are corners of its faces.
            for (std::uint32_t f : e.faces) {
                if (f == MeshEdge::kNoFace) continue;
                int ends = 0;
                for (int i = 0; i < 3; ++i) {
                    const Vector3 p = c.g.vertices[c.g.indices[f * 3 + std::uint32_t(i)]].position;
                    ends += p == c.g.vertices[e.a].position || p == c.g.vertices[e.b].position;
                }
                EXPECT_EQ(ends, 2) << c.what;
            }
        }
        EXPECT_EQ(openEdges, c.openEdges) << c.what;
    }
}

// Each level of a body is cheaper than the one before, yet at whatever size on the screen
// the level chosen for it is drawn, a grown-up's head and thigh, the largest round pieces,
// stray at most about four pixels from their true outline (but at the finest); an upper body, its head the
// only big round piece, goes coarser sooner.
TEST(PrimitiveGeometryTest, BodiesGetCoarserFarButKeepTheirOutline) {
    struct Round {
        const char* name;
        MeshPiece piece;
        float radius, halfLength;  // of the true shape round its centre (along y)
    };
    const Round head{"head", {"Head", PrimitiveType::Sphere, {}, {0.23f, 0.23f, 0.23f}}, 0.115f, 0};
    const Round thigh{"thigh", {"Thigh", PrimitiveType::Capsule, {}, {0.16f, 0.46f, 0.16f}}, 0.08f, 0.15f};
    const MeshPiece pelvis{"Pelvis", PrimitiveType::Box, {}, {0.34f, 0.2f, 0.22f}};
    const std::vector<MeshPiece> whole{pelvis, head.piece, thigh.piece}, upper{pelvis, head.piece};
    // The face centre deepest inside the true shape.
    auto worst = [](const Round& r, int level) {
        const MeshGeometry g = MakeBodyPiece(r.piece, level);
        float deepest = 0;
        for (std::size_t i = 0; i < g.indices.size(); i += 3) {
            Vector3 c = (g.vertices[g.indices[i]].position + g.vertices[g.indices[i + 1]].position +
                         g.vertices[g.indices[i + 2]].position) * (1.0f / 3);
            c.y = std::max(0.0f, std::fabs(c.y) - r.halfLength);
            deepest = std::max(deepest, r.radius - c.magnitude());
        }
        return deepest;
    };
    std::size_t coarser = std::numeric_limits<std::size_t>::max();
    for (int level = 0; level < kBodyDetailLevels; ++level) {
        const std::size_t triangles = MakeBody(whole, level).indices.size() / 3;
        EXPECT_LT(triangles, coarser) << level;
        coarser = triangles;
    }
    const BodyStray stray = BodyStrayOf(whole), upperStray = BodyStrayOf(upper);
    int levels = 0, upperSooner = 0;
    for (float pixelsPerMetre = 2; pixelsPerMetre < 4000; pixelsPerMetre *= 1.02f) {
        SCOPED_TRACE(pixelsPerMetre);
        const int level = BodyDetailLevel(stray, pixelsPerMetre), upperLevel = BodyDetailLevel(upperStray, pixelsPerMetre);
        levels |= 1 << level;
        EXPECT_GE(upperLevel, level);
        upperSooner += upperLevel > level;
        // The finest level is as fine as a body gets, however near.
        if (level > 0)
            for (const Round& r : {head, thigh}) EXPECT_LT(worst(r, level) * pixelsPerMetre, 4.0f) << r.name << " " << level;
        if (upperLevel > 0) EXPECT_LT(worst(head, upperLevel) * pixelsPerMetre, 4.0f) << "upper " << upperLevel;
    }
    EXPECT_EQ(levels, (1 << kBodyDetailLevels) - 1) << "every level is drawn at some size";
    EXPECT_GT(upperSooner, 0);
}

TEST(Mat4Test, ViewLooksAlongTheEnginesForwardAndMirrorsAreSeen) {
    // A camera at (0, 1, -5) turned 90 degrees to its right looks along +x.
    Mat4 view = Mat4::View({0, 1, -5}, Quaternion::Euler(0, 90, 0));
    Vector3 ahead = view.TransformPoint({3, 1, -5});
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.z, -3, 1e-5f) << "OpenGL's eye looks down -z";
    Vector3 right = view.TransformPoint({0, 1, -6});  // the camera's right is now -z
    EXPECT_NEAR(right.x, 1, 1e-5f);

    Mat4 trs = Mat4::TRS({1, 2, 3}, Quaternion::Euler(0, 0, 90), {2, 1, 1});
    Vector3 p = trs.TransformPoint({1, 0, 0});
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 4, 1e-5f);
    EXPECT_FALSE(trs.Mirrors());
    EXPECT_TRUE(Mat4::Scale({-1, 1, 1}).Mirrors());

    Mat4 proj = Mat4::Perspective(60, 2, 1, 100);
    EXPECT_NEAR(proj.TransformPoint({0, 0, -1}).z, -1, 1e-5f) << "near plane";
    EXPECT_NEAR(proj.TransformPoint({0, 0, -100}).z, 1, 1e-4f) << "far plane";
}

}  // namespace
}  // namespace engine
