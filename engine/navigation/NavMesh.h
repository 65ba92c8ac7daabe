#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/Math.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshPath.h"

// Internal to the navigation layer: only its sources include Detour.
namespace engine {

// A walkable box: its top face is floor, in world space, axis-aligned.
struct NavBox {
    Vector3 center;
    Vector3 size;
};

// A ground polygon's corners and level height (NaN where it is not level), kept by one who
// asks about the same polygon step after step; none (ref 0) at first.
struct NavGround {
    dtPolyRef ref = 0;
    bool ground = false;  // a ground polygon
    unsigned short flags = 0;
    int vertCount = 0;
    float level = 0;
    float verts[DT_VERTS_PER_POLYGON * 3];
};

// A built navigation mesh and the queries on it.
class NavMesh {
public:
    // Null with a reason when the boxes give nothing walkable or the build fails.
    static std::unique_ptr<NavMesh> Build(std::span<const NavBox> boxes, const NavMeshBuildSettings& settings,
                                          std::string& error);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    dtNavMesh* mesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter* filter() const { return &filter_; }
    const NavMeshBuildSettings& settings() const { return settings_; }
    int polygonCount() const { return polygonCount_; }

    // The nearest mesh point within the projection extents. `likely` is a polygon the point
    // may well lie over, whose answer then comes without the search; `kept`, if given, holds
    // what was last read of such a polygon (HeightOver).
    bool Project(Vector3 p, dtPolyRef& ref, Vector3& onMesh, dtPolyRef likely = 0, NavGround* kept = nullptr) const;
    // The point of the polygon nearest `p`, as Project weighs it.
    bool NearestOnPoly(dtPolyRef ref, Vector3 p, Vector3& onPoly) const;
    // Whether `p` lies over or under the ground polygon, seen from above, as Detour's own
    // searches tell; then `height` is the polygon's surface there as Detour's getPolyHeight
    // gives it, or stays as it was where that gives none.
    // `kept` holds what it last read of a polygon, read again for another.
    bool HeightOver(dtPolyRef ref, Vector3 p, float& height, NavGround& kept) const;
    // Where Detour's move over the surface from `start` on the ground polygon `from` towards `end`
    // (dtNavMeshQuery::moveAlongSurface) ends, when `end` lies beside `from` and the search
    // ends at the polygons next to it: `end` itself, over the first of them that holds it, or
    // the nearest point of an edge of `from` with nothing beside it, when the search meets no
    // polygon. False where it would go on or not start.
    struct SurfaceMove {
        dtPolyRef ref;  // `from` for a point on its edge
        float pos[3];
    };
    bool MoveFrom(dtPolyRef from, const float* start, const float* end, SurfaceMove& move) const;
    // The lowest and highest point of the polygon's surface; false for no such polygon.
    bool HeightRange(dtPolyRef ref, float& low, float& high) const;
    // A path from a point on the mesh to the projection of `to`. A path that ends short
    // of it (another part of the mesh) is Partial, one that cannot start Invalid.
    NavMeshPathStatus FindPath(dtPolyRef startRef, Vector3 from, Vector3 to, std::vector<dtPolyRef>& polys,
                               Vector3& end) const;
    // The corners of a polygon path, `from` and `end` included.
    std::vector<Vector3> Corners(Vector3 from, Vector3 end, const dtPolyRef* polys, int count) const;

    // Paths longer than this many polygons are cut (the crowd's corridors hold as many).
    static constexpr int kMaxPathPolys = 1024;

private:
    NavMesh() = default;
    void FindLevelPolys();
    // The ground polygon, its tile and its corners; null for another kind or no polygon.
    const dtPoly* Ground(dtPolyRef ref, const dtMeshTile*& tile, float* verts) const;
    const NavGround& Read(dtPolyRef ref, NavGround& kept) const;
    float LevelHeight(dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly) const;
    bool Passes(unsigned short flags) const;
    bool Passes(const dtPoly& poly) const { return Passes(poly.flags); }
    bool WellOver(dtPolyRef ref, Vector3 p, Vector3& onMesh, NavGround& kept) const;
    // Whether Detour's nearest polygon of the box of half size `extents` round `p` is `likely`,
    // found nearer than any other; then `nearest` is its point (NavMeshNearest.cpp).
    bool NearestIs(dtPolyRef likely, const float* p, const float* extents, float* nearest) const;
    float NearestWeight(dtPolyRef ref, const float* p, float* nearest) const;
    void IndexPolyBoxes();
    int BoxCellX(float x) const;
    int BoxCellZ(float z) const;

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    NavMeshBuildSettings settings_;
    int polygonCount_ = 0;
    // The height of each ground polygon whose surface is level, every vertex at the same height
    // (NaN for the others), from tileStart_[tile] + its index in the tile.
    std::vector<float> levelHeight_;
    std::vector<std::size_t> tileStart_;
    // Each polygon's bounds, from the same index, and the polygons by the cells of a grid that
    // their bounds touch, seen from above.
    struct PolyBox {
        dtPolyRef ref = 0;
        bool ground = false;
        float min[3], max[3];
    };
    std::vector<PolyBox> polyBoxes_;
    float boxOriginX_ = 0, boxOriginZ_ = 0;
    int boxGridX_ = 0, boxGridZ_ = 0;
    std::vector<int> boxStart_, boxPolys_;
    mutable std::vector<unsigned> boxSeen_;  // the question that last looked at each
    mutable unsigned boxStamp_ = 0;
};

inline Vector3 ToVector3(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace engine
