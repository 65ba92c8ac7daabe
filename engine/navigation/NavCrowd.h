#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>

#include "engine/navigation/NavMesh.h"

// Internal to the navigation layer.
namespace engine {

struct CrowdBodyParams {
    float radius = 0.2f;
    float height = 1.8f;
    float maxSpeed = 0.0f;
    float acceleration = 8.0f;
};

// The bodies on one mesh: walkers following paths, and still bodies (obstacles) that
// walkers steer round without the mesh being cut.
//
// Built from Detour's corridor (path following over the mesh) and velocity sampling
// (avoidance), with the crowd bookkeeping kept lean: the sampling runs only for a walker
// on a collision course, and path corners are looked up again only near a turn or after
// half a metre. Detour's own crowd took twice our frame budget for 400 walkers; this
// one stays under it (bench/navigation_bench.cpp).
class NavCrowd {
public:
    explicit NavCrowd(const NavMesh& mesh);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // A body at a point on the mesh; the returned slot stays its own until removed.
    int Add(dtPolyRef ref, Vector3 onMesh, const CrowdBodyParams& params, bool pinned);
    void Remove(int slot);
    void SetParams(int slot, const CrowdBodyParams& params) { Get(slot).params = params; }

    // Teleports to a point on the mesh; the path is dropped to the spot (the caller replans).
    void Place(int slot, dtPolyRef ref, Vector3 onMesh);
    // A short move made by code: slides along the surface, keeping the path.
    void MoveAlongSurface(int slot, Vector3 target);

    // `polys` must start at the body's polygon (FirstPoly) and reach `end`.
    void SetPath(int slot, const dtPolyRef* polys, int count, Vector3 end);
    void ClearPath(int slot);
    bool HasPath(int slot) const { return Get(slot).hasPath; }

    // The body moves by exactly this velocity in the next step (and keeps it as its own).
    void ForceVelocity(int slot, Vector3 v);

    void Update(float dt);

    Vector3 Position(int slot) const { return Get(slot).pos; }
    Vector3 Velocity(int slot) const { return Get(slot).vel; }
    dtPolyRef FirstPoly(int slot) const { return Get(slot).corridor.getFirstPoly(); }
    // What the body last read of a polygon underfoot, for projecting it again (NavMesh::Project).
    NavGround& GroundRead(int slot) { return Get(slot).ground; }
    // The polygons of its corridor, from the one underfoot.
    std::span<const dtPolyRef> Path(int slot) const {
        const dtPathCorridor& c = Get(slot).corridor;
        return {c.getPath(), std::size_t(c.getPathCount())};
    }
    // Along the path's corners; infinite without a path.
    float RemainingDistance(int slot) const;
    // The velocity steering wants now, at `speed` (m/s).
    Vector3 DesiredVelocity(int slot, float speed) const;

    // The walkers where they stand now, for NoWalkerWithin (until they move).
    void IndexWalkers();
    // Whether no walker stands within `reach` of `at`, seen from above (NavCrowdReach.cpp).
    bool NoWalkerWithin(Vector3 at, float reach);

    static constexpr int kMaxNeighbours = 6;
    static constexpr int kCorners = 4;
    // A walker steers round the bodies within this of it, seen from above.
    static constexpr float kNeighbourRange = 1.2f;

private:
    struct Body {
        int slot = 0;
        bool used = false;
        bool pinned = false;
        bool hasPath = false;
        CrowdBodyParams params;
        dtPathCorridor corridor;
        NavGround ground;  // a polygon underfoot, as the last slide or projection read it
        Vector3 pos, vel, next;
        Vector3 dvel;  // wanted by the path
        Vector3 nvel;  // after avoidance
        float speedAtUpdate = 0;
        bool fresh = false;  // path set since the last step: no steering computed for it yet
        bool forced = false;
        Vector3 forcedVelocity;
        float cornerVerts[kCorners * 3];
        unsigned char cornerFlags[kCorners];
        dtPolyRef cornerPolys[kCorners];
        int cornerCount = 0;
        Vector3 cornersFoundAt;
        bool cornersStale = true;
        // The distance left as last worked out, until the body or its corners move (-1: none).
        mutable float remaining = -1;
        const Body* neighbours[kMaxNeighbours];
        int neighbourCount = 0;
        int cellX = 0, cellZ = 0;
        unsigned bucket = 0;
        // The buckets of the cells around, in search order, for this cell and table size.
        unsigned around[9];
        int aroundX = 0, aroundZ = 0;
        unsigned aroundMask = 0;  // 0 until worked out: a table has 64 buckets or more
        bool inGrid = false;
        // The bodies of those cells, in search order, while none entered or left them (nor this
        // one its cell): the search then runs down them without the buckets.
        std::vector<const Body*> nearby;
        bool nearbyKnown = false;
        // What steering found last and from where: a walker held still, with the same corners,
        // top speed and size, is steered the same way again (bit for bit, so compared as bits).
        bool steerKnown = false;
        Vector3 steeredAt, steeredVelocity;
        float steeredSpeed = 0, steeredRadius = 0;
        bool avoiding = false;  // nvel came from avoidance
        // Separation ticks: when `next` was last pushed, and when it was last seen touching nobody.
        std::uint64_t pushedAt = 0, clearAt = 0;
    };

    Body& Get(int slot) { return *bodies_[std::size_t(slot)]; }
    const Body& Get(int slot) const { return *bodies_[std::size_t(slot)]; }
    void FindCorners(Body& b);
    void Slide(Body& b, Vector3 to);
    static void SetCorridorPos(Body& b, float x, float y, float z);
    Vector3 SteerDirection(const Body& b) const;
    float Slowdown(const Body& b) const;

    // The neighbour grid follows every change of cell as it happens (NavCrowdStep.cpp).
    struct GridEntry {
        Body* body;
        int slot;
        int cellX, cellZ;
    };
    static std::vector<GridEntry>::iterator SlotIn(std::vector<GridEntry>& bucket, int slot);
    void GridInsert(int slot);
    void GridErase(int slot);
    void GridMoved(int slot);
    // A body entered or left the cell: the lists of the bodies round it are out of date.
    void CellChanged(int cellX, int cellZ);

    // The step, in order.
    void FitGrid();
    void FindNeighbours(int self);
    void Steer(Body& b);
    void Avoid(Body& b, bool mayReuse);
    void Integrate(Body& b, float dt);
    void SeparateOverlaps();
    void Move(int slot);

    const NavMesh& mesh_;
    std::vector<std::unique_ptr<Body>> bodies_;
    std::vector<int> freeSlots_;
    std::vector<int> active_;   // used slots, ascending: the step's order
    std::vector<int> walkers_;  // the slots of active_ not pinned, in the same order
    unsigned step_ = 0;
    std::vector<dtPolyRef> pathScratch_;  // a corridor's polygons on their way back into it
    dtObstacleAvoidanceQuery* avoidance_ = nullptr;
    dtObstacleAvoidanceParams avoidanceParams_;
    // Neighbour grid: bodies bucketed by hashed cell, each bucket in ascending slot order (the
    // order a search meets them in), with their cells at hand to pass over the other cells'.
    std::vector<std::vector<GridEntry>> buckets_;
    unsigned bucketMask_ = 0;
    std::uint64_t separationTick_ = 0;
    // The walkers as IndexWalkers found them, and the box round them seen from above; sorted by
    // coarse cell only once a question comes near the box.
    void BinWalkers();
    bool walkersIndexed_ = false, walkersBinned_ = false;
    std::vector<Vector3> walkerFound_;
    float walkersMinX_ = 0, walkersMaxX_ = 0, walkersMinZ_ = 0, walkersMaxZ_ = 0;
    std::vector<int> walkerStart_, walkerCursor_;
    std::vector<unsigned> walkerBucket_;  // of each of walkerFound_
    std::vector<std::size_t> walkerPlace_;  // where each of walkerFound_ went in walkerAt_
    std::vector<Vector3> walkerAt_;
    unsigned walkerMask_ = 0;
};

}  // namespace engine
