// The nearest polygon of a search box, told without the search where one polygon is known to be
// nearer than any other the search could meet.
#include <algorithm>
#include <cmath>

#include <DetourCommon.h>

#include "engine/navigation/NavMesh.h"

namespace engine {
namespace {

constexpr float kBoxCell = 2.0f;  // m, of the grid over the polygons' boxes

float Gap(float v, float lo, float hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0f; }

}  // namespace

// Each polygon's box: its corners, and up and down as far as its corners and its detail mesh go.
void NavMesh::IndexPolyBoxes() {
    polyBoxes_.assign(levelHeight_.size(), PolyBox{});
    float lo[2] = {Mathf::Infinity, Mathf::Infinity}, hi[2] = {-Mathf::Infinity, -Mathf::Infinity};
    const dtNavMesh& mesh = *mesh_;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            PolyBox& box = polyBoxes_[tileStart_[std::size_t(t)] + std::size_t(i)];
            box.ref = mesh.getPolyRefBase(tile) | dtPolyRef(i);
            box.ground = poly.getType() == DT_POLYTYPE_GROUND && poly.vertCount > 0;
            for (int k = 0; k < 3; ++k) box.min[k] = Mathf::Infinity, box.max[k] = -Mathf::Infinity;
            for (int v = 0; v < poly.vertCount; ++v) {
                const float* p = &tile->verts[std::size_t(poly.verts[v]) * 3];
                for (int k = 0; k < 3; ++k) box.min[k] = std::min(box.min[k], p[k]), box.max[k] = std::max(box.max[k], p[k]);
            }
            if (tile->detailMeshes && box.ground) {
                const dtPolyDetail& detail = tile->detailMeshes[i];
                for (unsigned v = 0; v < detail.vertCount; ++v) {
                    const float y = tile->detailVerts[std::size_t(detail.vertBase + v) * 3 + 1];
                    box.min[1] = std::min(box.min[1], y), box.max[1] = std::max(box.max[1], y);
                }
            }
            if (!(box.min[0] <= box.max[0])) continue;  // no corners
            lo[0] = std::min(lo[0], box.min[0]), hi[0] = std::max(hi[0], box.max[0]);
            lo[1] = std::min(lo[1], box.min[2]), hi[1] = std::max(hi[1], box.max[2]);
        }
    }
    boxGridX_ = boxGridZ_ = 0;
    boxStart_.assign(1, 0);
    boxPolys_.clear();
    if (!(lo[0] <= hi[0]) || !std::isfinite(lo[0]) || !std::isfinite(hi[0]) || !std::isfinite(lo[1]) ||
        !std::isfinite(hi[1]))
        return;
    boxOriginX_ = lo[0], boxOriginZ_ = lo[1];
    boxGridX_ = int((hi[0] - lo[0]) / kBoxCell) + 1;
    boxGridZ_ = int((hi[1] - lo[1]) / kBoxCell) + 1;
    std::vector<std::vector<int>> cells(std::size_t(boxGridX_) * std::size_t(boxGridZ_));
    for (std::size_t b = 0; b < polyBoxes_.size(); ++b) {
        const PolyBox& box = polyBoxes_[b];
        if (!(box.min[0] <= box.max[0])) continue;
        const int x0 = BoxCellX(box.min[0]), x1 = BoxCellX(box.max[0]), z0 = BoxCellZ(box.min[2]), z1 = BoxCellZ(box.max[2]);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) cells[std::size_t(z) * std::size_t(boxGridX_) + std::size_t(x)].push_back(int(b));
    }
    for (const std::vector<int>& c : cells) {
        boxPolys_.insert(boxPolys_.end(), c.begin(), c.end());
        boxStart_.push_back(int(boxPolys_.size()));
    }
    boxSeen_.assign(polyBoxes_.size(), 0);
}

// Clamped before it is a whole number, so that no place far off overflows it.
int NavMesh::BoxCellX(float x) const { return int(std::clamp((x - boxOriginX_) / kBoxCell, 0.0f, float(boxGridX_ - 1))); }
int NavMesh::BoxCellZ(float z) const { return int(std::clamp((z - boxOriginZ_) / kBoxCell, 0.0f, float(boxGridZ_ - 1))); }

// How Detour's nearest-polygon search weighs a polygon: the square of the distance to its nearest
// point, or, over it, of how far that lies beyond climbing height (0 within it).
float NavMesh::NearestWeight(dtPolyRef ref, const float* p, float* nearest) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh_->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    bool over = false;
    query_->closestPointOnPoly(ref, p, nearest, &over);
    float diff[3];
    dtVsub(diff, p, nearest);
    if (!over) return dtVlenSqr(diff);
    const float d = dtAbs(diff[1]) - tile->header->walkableClimb;
    return d > 0 ? d * d : 0;
}

// The search meets the polygons whose bounds, as its tree of boxes keeps them (on a grid of cells
// and heights), touch the search box, itself put on that grid: widened by a few steps, the boxes
// above are met whenever the search could meet them. `likely`, wholly within reach of the search
// box by its corners and by its detail mesh, is met for sure. The rest weigh at least the square
// of their box's distance (or of how far beyond the climb it lies below or above a point over
// it); one that could weigh as little as `likely` is weighed, and the answer is left to the
// search when it does, since which of two at the same weight comes first is the search's order.
bool NavMesh::NearestIs(dtPolyRef likely, const float* p, const float* extents, float* nearest) const {
    if (boxGridX_ == 0 || !dtVisfinite(p)) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(likely, &tile, &poly)) || !Passes(*poly)) return false;
    const PolyBox& own = polyBoxes_[tileStart_[mesh_->decodePolyIdTile(likely)] + std::size_t(poly - tile->polys)];
    if (!own.ground) return false;
    // The tree's bounds lose up to a step at their top; its heights may stray a step from ours.
    const float step = settings_.cellSize, inside = step + 1e-3f;
    for (int k : {0, 2})
        if (!(own.max[k] >= p[k] - extents[k] + inside && own.min[k] <= p[k] + extents[k] - inside)) return false;
    if (!(own.min[1] - step >= p[1] - extents[1] + inside && own.max[1] + step <= p[1] + extents[1] - inside))
        return false;
    const float weight = NearestWeight(likely, p, nearest);
    const float slack = 4 * settings_.cellSize + 1e-3f;
    const float climb = tile->header->walkableClimb;
    const float beyond = std::sqrt(weight) + 1e-3f;  // a millimetre over the rounding of either weight
    const float lo[3] = {p[0] - extents[0] - slack, p[1] - extents[1] - slack, p[2] - extents[2] - slack};
    const float hi[3] = {p[0] + extents[0] + slack, p[1] + extents[1] + slack, p[2] + extents[2] + slack};
    if (++boxStamp_ == 0) {  // come round: no polygon may seem looked at already
        std::fill(boxSeen_.begin(), boxSeen_.end(), 0u);
        boxStamp_ = 1;
    }
    const int x0 = BoxCellX(lo[0]), x1 = BoxCellX(hi[0]), z0 = BoxCellZ(lo[2]), z1 = BoxCellZ(hi[2]);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const std::size_t cell = std::size_t(z) * std::size_t(boxGridX_) + std::size_t(x);
            for (int k = boxStart_[cell]; k < boxStart_[cell + 1]; ++k) {
                const std::size_t b = std::size_t(boxPolys_[std::size_t(k)]);
                if (boxSeen_[b] == boxStamp_) continue;
                boxSeen_[b] = boxStamp_;
                const PolyBox& box = polyBoxes_[b];
                if (box.ref == likely || box.max[0] < lo[0] || box.min[0] > hi[0] || box.max[1] < lo[1] ||
                    box.min[1] > hi[1] || box.max[2] < lo[2] || box.min[2] > hi[2])
                    continue;
                const float gx = Gap(p[0], box.min[0], box.max[0]), gy = Gap(p[1], box.min[1], box.max[1]),
                            gz = Gap(p[2], box.min[2], box.max[2]);
                const float least = gx == 0 && gz == 0 ? std::max(0.0f, gy - climb) : std::sqrt(gx * gx + gy * gy + gz * gz);
                if (least > beyond) continue;
                if (!box.ground) return false;
                const dtMeshTile* otherTile = nullptr;
                const dtPoly* other = nullptr;
                mesh_->getTileAndPolyByRefUnsafe(box.ref, &otherTile, &other);
                if (!Passes(*other)) continue;
                float theirs[3];
                if (!(NearestWeight(box.ref, p, theirs) > weight)) return false;
            }
        }
    return true;
}

}  // namespace engine
