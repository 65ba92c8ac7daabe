#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
};

// Triangles wind so that cross(b - a, c - a) points out of the shape.
struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<float> bones;  // a skinned body's: the piece (and so the bone) of each vertex
};

// An edge of a mesh and the faces on either side (index / 3 into its index list), its
// corners matched by position, since flat-shaded faces each have their own. An open edge
// has one face; where more than two meet, the rest come as open edges of their own.
struct MeshEdge {
    static constexpr std::uint32_t kNoFace = ~std::uint32_t(0);
    std::uint32_t a, b;  // vertices at its ends
    std::uint32_t faces[2];
};
std::vector<MeshEdge> MeshEdges(const MeshGeometry& g);
// Its faces and edges by connected part (faces joined by an edge): the boxes a seat is made
// of, each closed, one after another.
struct MeshParts {
    std::vector<std::uint32_t> faces;  // index / 3, part by part
    std::vector<MeshEdge> edges;       // part by part
    std::vector<std::uint32_t> faceStarts, edgeStarts;  // where each part's start, and the ends
    std::size_t size() const { return faceStarts.empty() ? 0 : faceStarts.size() - 1; }
};
MeshParts PartsOf(const MeshGeometry& g);

// The primitive shapes at the engine's unit sizes: box and sphere 1 m across, capsule
// and cylinder 1 m across and 2 m tall, quad 1 x 1 m facing -z, plane 10 x 10 m facing
// up. All are centred on the origin.
MeshGeometry MakeBox();
MeshGeometry MakeSphere(int slices = 20, int stacks = 12);
MeshGeometry MakeCylinder(int slices = 20);
MeshGeometry MakeCapsule(int slices = 20, int capStacks = 6);
MeshGeometry MakeQuad();
MeshGeometry MakePlane();
// Levels of detail of a body, finest first: a cabin holds hundreds of people, most of
// them far from the camera, and a software rasteriser pays for every vertex.
inline constexpr int kBodyDetailLevels = 5;
// A body's pieces as one mesh, each at its place and size in its bone's space, the
// round ones with fewer faces the higher the level (clamped to the levels there are).
MeshGeometry MakeBody(const std::vector<MeshPiece>& pieces, int level = 0);
// One of them alone, without its bone.
MeshGeometry MakeBodyPiece(const MeshPiece& piece, int level);
// How far inside the true outline of its round pieces a body's faces lie at most at each
// level, in the units of its pieces (a face's centre; boxes are exact). A head and a pair
// of thighs need finer levels than a head alone at the same size on the screen.
using BodyStray = std::array<float, kBodyDetailLevels>;
BodyStray BodyStrayOf(const std::vector<MeshPiece>& pieces);
// The coarsest level whose faces stray at most kBodyStrayPixels from the outline, for a
// body drawn at `pixelsPerUnit` on the screen.
inline constexpr float kBodyStrayPixels = 4;
int BodyDetailLevel(const BodyStray& stray, float pixelsPerUnit);

// Building blocks of composed shapes (the cabin's furniture), added to `g`.
// Six faces through eight corners: the bottom four (-x-z, +x-z, +x+z, -x+z), then the top
// four in the same order; flat-shaded, each face wound outwards whatever the corners' order.
// Without `bottom`, the face through the first four is left out: one that lies on
// something is never seen, and a software rasteriser would still pay for it.
void AddHexahedron(MeshGeometry& g, const std::array<Vector3, 8>& corners, bool bottom = true);
void AddBox(MeshGeometry& g, Vector3 center, Vector3 size, bool bottom = true);
// `part` scaled, turned and moved, its normals kept perpendicular to its faces.
void AddPart(MeshGeometry& g, const MeshGeometry& part, Vector3 offset, Quaternion rotation = Quaternion::identity(),
             Vector3 scale = Vector3::one());

}  // namespace engine
