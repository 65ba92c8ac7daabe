#include "engine/navigation/NavMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include <DetourCommon.h>

namespace engine {

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Detour's nearest polygon is the first, in its search order, at the least distance, where a
// point over a polygon within climbing height of it is at distance 0. Every such polygon
// reaches into a box no wider than a hair and as high as the climb, which is searched in the
// same order: a polygon at distance 0 found there is the answer of the whole search box, at a
// fraction of its cost. Only a point beside or well above the mesh needs the whole box. Told a
// polygon the point likely belongs to, the whole box's answer may come first without a search.
bool NavMesh::Project(Vector3 p, dtPolyRef& ref, Vector3& onMesh, dtPolyRef likely, NavGround* kept) const {
    NavGround read;
    if (likely && WellOver(likely, p, onMesh, kept ? *kept : read)) {
        ref = likely;
        return true;
    }
    const float center[3] = {p.x, p.y, p.z};
    const Vector3 e = settings_.projectionExtents;
    const float extents[3] = {e.x, e.y, e.z};
    float nearest[3];
    if (likely && NearestIs(likely, center, extents, nearest)) {
        ref = likely;
        onMesh = ToVector3(nearest);
        return true;
    }
    ref = 0;
    constexpr float kHair = 1e-3f;
    const float climb = settings_.maxClimb;
    const float thin[3] = {kHair, climb + kHair, kHair};
    bool over = false;
    const bool inside = e.x >= thin[0] && e.y >= thin[1] && e.z >= thin[2];  // else it may see more
    if (inside && dtStatusSucceed(query_->findNearestPoly(center, thin, &filter_, &ref, nearest, &over)) && ref &&
        over && !(std::fabs(center[1] - nearest[1]) - climb > 0)) {
        onMesh = ToVector3(nearest);
        return true;
    }
    ref = 0;
    if (dtStatusFailed(query_->findNearestPoly(center, extents, &filter_, &ref, nearest)) || !ref) return false;
    onMesh = ToVector3(nearest);
    return true;
}

bool NavMesh::NearestOnPoly(dtPolyRef ref, Vector3 p, Vector3& onPoly) const {
    const float at[3] = {p.x, p.y, p.z};
    float nearest[3];
    if (!ref || dtStatusFailed(query_->closestPointOnPoly(ref, at, nearest, nullptr))) return false;
    onPoly = ToVector3(nearest);
    return true;
}

const dtPoly* NavMesh::Ground(dtPolyRef ref, const dtMeshTile*& tile, float* verts) const {
    const dtPoly* poly = nullptr;
    if (!ref || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND)
        return nullptr;
    for (int i = 0; i < poly->vertCount; ++i) dtVcopy(&verts[i * 3], &tile->verts[std::size_t(poly->verts[i]) * 3]);
    return poly;
}

float NavMesh::LevelHeight(dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly) const {
    return levelHeight_[tileStart_[mesh_->decodePolyIdTile(ref)] + std::size_t(poly - tile->polys)];
}

// What a polygon is, as `kept` holds it: read for another polygon than the one it holds.
const NavGround& NavMesh::Read(dtPolyRef ref, NavGround& kept) const {
    if (kept.ref != ref) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = Ground(ref, tile, kept.verts);
        kept.ref = ref;
        kept.ground = poly != nullptr;
        if (poly) {
            kept.flags = poly->flags;
            kept.vertCount = poly->vertCount;
            kept.level = LevelHeight(ref, tile, poly);
        }
    }
    return kept;
}

bool NavMesh::HeightOver(dtPolyRef ref, Vector3 p, float& height, NavGround& kept) const {
    const NavGround& g = Read(ref, kept);
    const float at[3] = {p.x, p.y, p.z};
    if (!g.ground || !dtPointInPolygon(at, g.verts, g.vertCount)) return false;
    // Over a level surface Detour's interpolation between equal heights gives that height.
    if (std::isnan(g.level))
        query_->getPolyHeight(ref, at, &height);
    else
        height = g.level;
    return true;
}

// The search goes breadth first from `from`, through the edges it shares with polygons the
// filter lets through, passing over edges farther from the move's midpoint than half its length
// (and a millimetre), and stops at the first polygon it takes out of its queue that holds the
// point; short of one, it ends at the nearest point of a wall edge (one with no polygon beside
// it), the first found among equals. The polygons beside `from` come out first, in the order
// they went in: edge by edge, starting with the one that ends at the first corner, each edge's
// links in their order (at most eight of them), and each polygon the first time it is met.
bool NavMesh::MoveFrom(dtPolyRef from, const float* start, const float* end, SurfaceMove& move) const {
    constexpr int kLinksPerEdge = 8;
    const dtMeshTile* tile = nullptr;
    float verts[DT_VERTS_PER_POLYGON * 3];
    const dtPoly* poly = Ground(from, tile, verts);
    if (!poly || dtPointInPolygon(end, verts, poly->vertCount)) return false;
    float mid[3];
    dtVlerp(mid, start, end, 0.5f);
    const float reachSqr = dtSqr(dtVdist(start, end) / 2.0f + 0.001f);
    dtPolyRef met[DT_VERTS_PER_POLYGON * kLinksPerEdge];
    int metCount = 0;
    float wallDist = FLT_MAX;
    bool wall = false;
    const int n = poly->vertCount;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        dtPolyRef beside[kLinksPerEdge];
        int count = 0;
        if (poly->neis[j] & DT_EXT_LINK) {
            for (unsigned k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
                const dtLink& link = tile->links[k];
                if (link.edge != j || !link.ref) continue;
                const dtMeshTile* otherTile = nullptr;
                const dtPoly* other = nullptr;
                mesh_->getTileAndPolyByRefUnsafe(link.ref, &otherTile, &other);
                if (Passes(*other) && count < kLinksPerEdge) beside[count++] = link.ref;
            }
        } else if (poly->neis[j]) {
            const unsigned idx = unsigned(poly->neis[j] - 1);
            const dtPolyRef ref = mesh_->getPolyRefBase(tile) | idx;
            if (Passes(tile->polys[idx])) beside[count++] = ref;
        }
        const float* vj = &verts[j * 3];
        const float* vi = &verts[i * 3];
        float along;
        if (count == 0) {
            const float d = dtDistancePtSegSqr2D(end, vj, vi, along);
            if (d < wallDist) {
                dtVlerp(move.pos, vj, vi, along);
                wallDist = d;
                wall = true;
            }
        }
        for (int k = 0; k < count; ++k) {
            if (beside[k] == from || std::find(met, met + metCount, beside[k]) != met + metCount) continue;
            if (dtDistancePtSegSqr2D(mid, vj, vi, along) > reachSqr) continue;
            met[metCount++] = beside[k];
        }
    }
    if (metCount == 0) {
        move.ref = from;
        return wall;
    }
    for (int k = 0; k < metCount; ++k) {
        // A link that is no ground (its two ends) holds no point.
        const dtMeshTile* otherTile = nullptr;
        float around[DT_VERTS_PER_POLYGON * 3];
        const dtPoly* other = Ground(met[k], otherTile, around);
        if (other && dtPointInPolygon(end, around, other->vertCount)) {
            move.ref = met[k];
            dtVcopy(move.pos, end);
            return true;
        }
    }
    return false;  // on to the polygons beyond
}

// The filter's test, which Detour keeps out of its headers.
bool NavMesh::Passes(unsigned short flags) const {
    return (flags & filter_.getIncludeFlags()) != 0 && (flags & filter_.getExcludeFlags()) == 0;
}

// A point over a level polygon, within climbing height of it, is at distance 0 from it, which
// the search box of Project's first try then holds. Farther than a hair inside its edges the
// point is that far from any polygon beside it, and any other polygon over it lies a storey
// away (the free height a surface needs, here more than twice the climb): only this one is at
// distance 0, and the search ends on it, at the point brought to its height.
bool NavMesh::WellOver(dtPolyRef ref, Vector3 p, Vector3& onMesh, NavGround& kept) const {
    constexpr float kHair = 1e-3f;
    constexpr float kStoreySlack = 0.1f;  // far above the rounding of heights to the grid's steps
    const Vector3 e = settings_.projectionExtents;
    const float climb = settings_.maxClimb;
    if (!(e.x >= kHair && e.y >= climb + kHair && e.z >= kHair) ||
        !(settings_.agentHeight > 2 * climb + kStoreySlack) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
        !std::isfinite(p.z))
        return false;
    const NavGround& g = Read(ref, kept);
    if (!g.ground || !Passes(g.flags)) return false;
    const float level = g.level;
    if (!(std::fabs(p.y - level) - climb <= 0)) return false;  // NaN for one not level
    const float at[3] = {p.x, p.y, p.z};
    float edge[DT_VERTS_PER_POLYGON], along[DT_VERTS_PER_POLYGON];
    if (!dtPointInPolygon(at, g.verts, g.vertCount) || !dtDistancePtPolyEdgesSqr(at, g.verts, g.vertCount, edge, along) ||
        !(*std::min_element(edge, edge + g.vertCount) > kHair * kHair))
        return false;
    onMesh = {p.x, level, p.z};
    return true;
}

// Level to the bit, and not at -0, where adding the interpolation's +0 would give +0.
void NavMesh::FindLevelPolys() {
    levelHeight_.clear();
    tileStart_.assign(std::size_t(mesh_->getMaxTiles()), 0);
    const dtNavMesh& mesh = *mesh_;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        tileStart_[std::size_t(t)] = levelHeight_.size();
        if (!tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            float level = std::numeric_limits<float>::quiet_NaN();
            if (poly.getType() == DT_POLYTYPE_GROUND && poly.vertCount > 0 && tile->detailMeshes) {
                const float y = tile->verts[std::size_t(poly.verts[0]) * 3 + 1];
                bool same = !(y == 0 && std::signbit(y));
                for (int k = 0; k < poly.vertCount; ++k)
                    same = same && SameBits(tile->verts[std::size_t(poly.verts[k]) * 3 + 1], y);
                const dtPolyDetail& detail = tile->detailMeshes[i];
                for (unsigned k = 0; k < detail.vertCount; ++k)
                    same = same && SameBits(tile->detailVerts[std::size_t(detail.vertBase + k) * 3 + 1], y);
                if (same) level = y;
            }
            levelHeight_.push_back(level);
        }
    }
}

bool NavMesh::HeightRange(dtPolyRef ref, float& low, float& high) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!ref || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND)
        return false;
    low = Mathf::Infinity;
    high = -Mathf::Infinity;
    auto take = [&](const float* v) {
        low = std::min(low, v[1]);
        high = std::max(high, v[1]);
    };
    for (int i = 0; i < poly->vertCount; ++i) take(&tile->verts[std::size_t(poly->verts[i]) * 3]);
    // The surface between them is made of these and the detail mesh's own vertices.
    if (tile->detailMeshes) {
        const dtPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
        for (unsigned i = 0; i < detail.vertCount; ++i) take(&tile->detailVerts[std::size_t(detail.vertBase + i) * 3]);
    }
    return low <= high;
}

NavMeshPathStatus NavMesh::FindPath(dtPolyRef startRef, Vector3 from, Vector3 to, std::vector<dtPolyRef>& polys,
                                    Vector3& end) const {
    polys.clear();
    dtPolyRef endRef = 0;
    if (!startRef || !Project(to, endRef, end)) return NavMeshPathStatus::PathInvalid;
    const float start[3] = {from.x, from.y, from.z};
    const float goal[3] = {end.x, end.y, end.z};
    // Detour writes only the path's polygons: the buffer is not cleared first.
    auto found = std::make_unique_for_overwrite<dtPolyRef[]>(std::size_t(kMaxPathPolys));
    int count = 0;
    dtStatus status = query_->findPath(startRef, endRef, start, goal, &filter_, found.get(), &count, kMaxPathPolys);
    polys.assign(found.get(), found.get() + std::max(count, 0));
    if (dtStatusFailed(status) || count == 0) return NavMeshPathStatus::PathInvalid;
    // A path cut at the buffer's length still leads there; the crowd extends it on the way.
    if (dtStatusDetail(status, DT_PARTIAL_RESULT)) {
        // Ends at the reachable point nearest the goal.
        float closest[3];
        if (dtStatusSucceed(query_->closestPointOnPoly(polys.back(), goal, closest, nullptr)))
            end = ToVector3(closest);
        return NavMeshPathStatus::PathPartial;
    }
    return NavMeshPathStatus::PathComplete;
}

std::vector<Vector3> NavMesh::Corners(Vector3 from, Vector3 end, const dtPolyRef* polys, int count) const {
    std::vector<Vector3> out;
    const float start[3] = {from.x, from.y, from.z};
    const float goal[3] = {end.x, end.y, end.z};
    // Detour writes only the n corners it finds: clearing the whole buffer is wasted.
    auto verts = std::make_unique_for_overwrite<float[]>(std::size_t(kMaxPathPolys) * 3);
    int n = 0;
    if (count > 0 && dtStatusSucceed(query_->findStraightPath(start, goal, polys, count, verts.get(), nullptr, nullptr,
                                                              &n, kMaxPathPolys))) {
        out.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) out.push_back(ToVector3(&verts[std::size_t(i) * 3]));
    }
    return out;
}

}  // namespace engine
