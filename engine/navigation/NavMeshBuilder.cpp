// Turns walkable boxes into a tiled Detour mesh. The boxes are written straight into
// Recast's height field as solid columns, so their edges fall on the grid exactly.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include "engine/navigation/NavMesh.h"

namespace engine {
namespace {

// Rasterises the boxes one tile at a time through Recast's stages and joins the tiles into one
// Detour mesh ready for queries. Build checks the settings, picks the vertical step and the tile
// grid, and fills a TileJob per tile. Worker threads run BuildTile on those jobs, each writing
// only its own TileResult. Back on the calling thread, the results go into the mesh in order, and
// after the last one the query, the filter and the lookup tables are set up. Recast and Detour
// objects sit in smart pointers with the library's own free function, so an early return releases
// them.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxTileBits = 14;  // of the 22 bits a polygon reference has for tile and polygon
// The highest step a span can store: 8191 with Recast's 13 height bits.
constexpr int kMaxSpanHeight = (1 << RC_SPAN_HEIGHT_BITS) - 1;

struct Bounds {
    Vector3 min, max;
};

// Needs at least one box, since the first one seeds the result; Build turns an empty list away
// before calling.
Bounds BoundsOf(std::span<const NavBox> boxes) {
    Bounds b{boxes[0].center - boxes[0].size * 0.5f, boxes[0].center + boxes[0].size * 0.5f};
    for (const NavBox& box : boxes) {
        Vector3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
        b.min = {std::min(b.min.x, lo.x), std::min(b.min.y, lo.y), std::min(b.min.z, lo.z)};
        b.max = {std::max(b.max.x, hi.x), std::max(b.max.y, hi.y), std::max(b.max.z, hi.z)};
    }
    return b;
}

// What one task leaves behind. Null data with an empty error means the tile has nothing to walk on
// and is skipped; a non-empty error fails the whole build. Detour allocates the data, hence
// dtFree.
struct TileResult {
    std::unique_ptr<unsigned char, Freer<void, dtFree>> data;
    int size = 0;
    std::string error;
};

// Copied by value for each tile, while `settings` points at Build's own argument, which stays
// alive because Build waits for its tasks.
struct TileJob {
    rcConfig cfg{};
    int tx = 0, ty = 0;
    const NavMeshBuildSettings* settings = nullptr;
};

// Cells whose centres lie inside the box footprint, and the box as a solid column.
void AddBox(rcContext& ctx, rcHeightfield& hf, const NavBox& box, int mergeThreshold) {
    const float cs = hf.cs, ch = hf.ch;
    Vector3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
    // Cell x has its centre at (x + 0.5) * cs, so the half is taken off before rounding inwards.
    // With 0.1 m cells, a box from 0.3 to 1.3 m past the field's edge gives ceil(2.5) = 3 to
    // floor(12.5) = 12, ten cells. The clamps cut off what lies outside this tile. A box that
    // covers no centre gets a first cell past its last, and the loops add nothing.
    int x0 = std::max(0, int(std::ceil((lo.x - hf.bmin[0]) / cs - 0.5f)));
    int x1 = std::min(hf.width - 1, int(std::floor((hi.x - hf.bmin[0]) / cs - 0.5f)));
    int z0 = std::max(0, int(std::ceil((lo.z - hf.bmin[2]) / cs - 0.5f)));
    int z1 = std::min(hf.height - 1, int(std::floor((hi.z - hf.bmin[2]) / cs - 0.5f)));
    // Top is at least 1 and bottom at most top - 1, so even a box with no thickness becomes a
    // column one step high.
    int top = std::clamp(int(std::lround((hi.y - hf.bmin[1]) / ch)), 1, kMaxSpanHeight);
    int bottom = std::clamp(int(std::floor((lo.y - hf.bmin[1]) / ch)), 0, top - 1);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            rcAddSpan(&ctx, hf, x, z, (unsigned short)bottom, (unsigned short)top, RC_WALKABLE_AREA, mergeThreshold);
}

// One tile's mesh data, or null when nothing walkable falls in it; `error` says why a
// tile that should have built did not.
unsigned char* BuildTile(const TileJob& job, std::span<const NavBox> boxes, int& dataSize, std::string& error) {
    const rcConfig& cfg = job.cfg;
    rcContext ctx(false);
    HeightfieldPtr hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return nullptr;
    }
    bool any = false;
    for (const NavBox& box : boxes) {
        Vector3 lo = box.center - box.size * 0.5f, hi = box.center + box.size * 0.5f;
        // Sizes are compared with the tile including its border, so a box near a tile edge is
        // drawn into the neighbouring tile too.
        if (hi.x < cfg.bmin[0] || lo.x > cfg.bmax[0] || hi.z < cfg.bmin[2] || lo.z > cfg.bmax[2]) continue;
        AddBox(ctx, *hf, box, cfg.walkableClimb);
        any = true;
    }
    // Null with `error` left empty tells Build to skip the tile rather than fail.
    if (!any) return nullptr;
    // Takes the walkable mark off box tops with less than the agent's height free above them.
    // Recast's ledge filter is not run: it would unmark cells beside a drop, while here a floor
    // stays walkable up to its edge.
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "could not build the compact height field";
        return nullptr;
    }
    // The compact field holds what the later stages need, so the larger one is freed early;
    // several tiles may be in memory at once.
    hf.reset();
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "could not inset the edges";
        return nullptr;
    }
    // The regions grow from the distance field, so it has to be built first, and after the inset,
    // which changes what is walkable.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not build regions";
        return nullptr;
    }
    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "could not build contours";
        return nullptr;
    }
    if (cset->nconts == 0) return nullptr;
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "could not build polygons";
        return nullptr;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "could not build the height detail";
        return nullptr;
    }
    if (pmesh->npolys == 0) return nullptr;
    // Detour stores vertex indices in 16 bits, and 0xffff is kept as the null index.
    if (pmesh->nverts >= 0xffff) {
        error = "too many vertices in one tile";
        return nullptr;
    }
    // The flag is what the query filter tests, so a polygon left at 0 is never walked. The area is
    // read before it is overwritten; with one area for all, no polygon costs more to cross than
    // another.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams p;
    // Fields not set below stay zero, which means no off-mesh links and layer 0.
    std::memset(&p, 0, sizeof(p));
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.tileX = job.tx;
    p.tileY = job.ty;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    // These three are in metres, unlike their namesakes in cfg, which count cells.
    p.walkableHeight = job.settings->agentHeight;
    p.walkableRadius = job.settings->edgeInset;
    p.walkableClimb = job.settings->maxClimb;
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
        error = "could not pack the tile";
        return nullptr;
    }
    return data;
}

std::string Metres(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

std::unique_ptr<NavMesh> NavMesh::Build(std::span<const NavBox> boxes, const NavMeshBuildSettings& s,
                                        std::string& error) {
    if (boxes.empty()) {
        error = "no walkable surface";
        return nullptr;
    }
    // The negated comparisons also turn away NaN, which would pass a plain `<= 0` test.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || s.tileCells < 16 || !(s.agentHeight > 0) || s.maxClimb < 0 ||
        s.edgeInset < 0) {
        error = "bad build settings (cell sizes and agent height must be positive, tiles at least 16 cells)";
        return nullptr;
    }
    Bounds b = BoundsOf(boxes);
    b.max.y += s.agentHeight;  // room above the highest floor
    const float cs = s.cellSize;
    // A span's height has RC_SPAN_HEIGHT_BITS bits: tall scenes get a coarser vertical step.
    const float ch = std::max(s.cellHeight, (b.max.y - b.min.y) / float(kMaxSpanHeight - 1));
    const float tileSize = float(s.tileCells) * cs;
    // With the defaults a tile is 25.6 m wide, so an area of 60 x 30 m takes 3 x 2 tiles. Six
    // tiles need tileBits = 3, which gives room for 8 tiles and 2^19 polygons in each.
    const int tilesX = std::max(1, int(std::ceil((b.max.x - b.min.x) / tileSize)));
    const int tilesZ = std::max(1, int(std::ceil((b.max.z - b.min.z) / tileSize)));
    int tileBits = 0;
    while ((1 << tileBits) < tilesX * tilesZ) ++tileBits;
    if (tileBits > kMaxTileBits) {
        error = "walkable area too large (" + Metres(b.max.x - b.min.x) + " x " + Metres(b.max.z - b.min.z) +
                " m at " + Metres(cs * 100) + " cm cells)";
        return nullptr;
    }

    // From here on an early return destroys `nav`, whose destructor frees the mesh and the query.
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->settings_ = s;
    nav->mesh_ = dtAllocNavMesh();
    nav->query_ = dtAllocNavMeshQuery();
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.orig[0] = b.min.x;
    params.orig[1] = b.min.y;
    params.orig[2] = b.min.z;
    params.tileWidth = tileSize;
    params.tileHeight = tileSize;
    params.maxTiles = 1 << tileBits;
    // Tile and polygon bits add up to 22, leaving 10 bits of a 32-bit reference for Detour's salt,
    // the fewest its init accepts.
    params.maxPolys = 1 << (22 - tileBits);
    if (!nav->mesh_ || !nav->query_ || dtStatusFailed(nav->mesh_->init(&params))) {
        error = "out of memory for the navigation mesh";
        return nullptr;
    }

    TileJob job;
    job.settings = &s;
    rcConfig& cfg = job.cfg;
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = 45.0f;
    // Rounded against the agent: height up and climb down, so the grid never grants less headroom
    // or a higher step than asked. The defaults give 180 and 30 steps.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / ch));
    cfg.walkableClimb = int(std::floor(s.maxClimb / ch));
    cfg.walkableRadius = int(std::ceil(s.edgeInset / cs));
    cfg.maxEdgeLen = int(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4;  // a lone step box of 0.2 x 0.2 m still counts
    cfg.mergeRegionArea = 400;
    // Detour's own limit, DT_VERTS_PER_POLYGON, which also sizes the corner buffers of the
    // queries.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileCells;
    // Each tile is built with a margin of its neighbours' ground, so that the inset and the
    // regions come out alike on both sides of a shared edge. Without an inset that is 3 cells a
    // side, a field of 262 x 262 for 256-cell tiles.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = 50.0f;  // box tops are flat: next to no height samples needed
    cfg.detailSampleMaxError = ch;
    std::vector<TileJob> jobs;
    const float border = float(cfg.borderSize) * cs;
    for (int ty = 0; ty < tilesZ; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            job.tx = tx;
            job.ty = ty;
            cfg.bmin[0] = b.min.x + float(tx) * tileSize - border;
            cfg.bmin[1] = b.min.y;
            cfg.bmin[2] = b.min.z + float(ty) * tileSize - border;
            cfg.bmax[0] = b.min.x + float(tx + 1) * tileSize + border;
            cfg.bmax[1] = b.max.y;
            cfg.bmax[2] = b.min.z + float(ty + 1) * tileSize + border;
            jobs.push_back(job);
        }
    }
    // Tiles are independent: a wide ground area builds on every core.
    std::vector<TileResult> results(jobs.size());
    // hardware_concurrency may return 0 when the count is unknown; a batch of 0 would never
    // advance the loop below.
    const std::size_t batch = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t first = 0; first < jobs.size(); first += batch) {
        std::vector<std::future<void>> running;
        // `i` is captured by value because the loop moves on while the task runs. `results` has
        // its final size already, so no element moves under a task, and the batch is waited for
        // before the next one starts.
        for (std::size_t i = first; i < std::min(jobs.size(), first + batch); ++i)
            running.push_back(std::async(std::launch::async, [&, i] {
                int size = 0;
                results[i].data.reset(BuildTile(jobs[i], boxes, size, results[i].error));
                results[i].size = size;
            }));
        for (auto& r : running) r.get();
    }
    // Adding a tile links it to its neighbours and changes the shared mesh, so this part stays on
    // one thread. The first failed tile in grid order gives the error.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        TileResult& r = results[i];
        const std::string tile = "tile " + std::to_string(jobs[i].tx) + "," + std::to_string(jobs[i].ty);
        if (!r.error.empty()) {
            error = tile + ": " + r.error;
            return nullptr;
        }
        if (!r.data) continue;
        const int polys = reinterpret_cast<const dtMeshHeader*>(r.data.get())->polyCount;
        // With DT_TILE_FREE_DATA the mesh frees the data itself, but only once the tile is
        // accepted. On failure `r` still owns it, so release() must come after this check.
        if (dtStatusFailed(nav->mesh_->addTile(r.data.get(), r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            error = tile + " does not fit the mesh";
            return nullptr;
        }
        r.data.release();  // the mesh owns it now
        nav->polygonCount_ += polys;
    }
    // Reached when no tile gave a polygon, for instance when the boxes are too narrow to cover a
    // cell centre.
    if (nav->polygonCount_ == 0) {
        error = "the walkable surfaces are too small to stand on";
        return nullptr;
    }
    // The search gets 4096 nodes; a path search that runs out of them returns the best partial
    // path it has.
    if (dtStatusFailed(nav->query_->init(nav->mesh_, 4 * kMaxPathPolys))) {
        error = "out of memory for path queries";
        return nullptr;
    }
    nav->filter_.setIncludeFlags(kWalkFlag);
    nav->filter_.setExcludeFlags(0);
    // Walks the tiles now in the mesh, so it must follow the last addTile: a tile added later
    // would have no entry in levelHeight_.
    nav->FindLevelPolys();
    nav->IndexPolyBoxes();
    return nav;
}

}  // namespace engine
