#include "engine/navigation/NavCrowd.h"

#include <algorithm>

#include <DetourCommon.h>

namespace engine {
namespace {

constexpr float kMinRadius = 0.01f;  // walkers slow down within twice their radius: never 0

}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh) : mesh_(mesh) {
    avoidance_ = dtAllocObstacleAvoidanceQuery();
    avoidance_->init(kMaxNeighbours, 0);
    // Few samples, and only for walkers about to meet somebody: 11 candidate velocities.
    avoidanceParams_.velBias = 0.5f;
    avoidanceParams_.weightDesVel = 2.0f;
    avoidanceParams_.weightCurVel = 0.75f;
    avoidanceParams_.weightSide = 0.75f;
    avoidanceParams_.weightToi = 2.5f;
    avoidanceParams_.horizTime = 2.5f;
    avoidanceParams_.gridSize = 33;
    avoidanceParams_.adaptiveDivs = 5;
    avoidanceParams_.adaptiveRings = 2;
    avoidanceParams_.adaptiveDepth = 1;
    FitGrid();
}

NavCrowd::~NavCrowd() { dtFreeObstacleAvoidanceQuery(avoidance_); }

int NavCrowd::Add(dtPolyRef ref, Vector3 onMesh, const CrowdBodyParams& params, bool pinned) {
    int slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = int(bodies_.size());
        bodies_.push_back(std::make_unique<Body>());
        bodies_.back()->corridor.init(NavMesh::kMaxPathPolys);
    }
    Body& b = Get(slot);
    b.slot = slot;
    b.used = true;
    b.pinned = pinned;
    b.params = params;
    b.pushedAt = b.clearAt = 0;
    Place(slot, ref, onMesh);
    GridInsert(slot);
    active_.insert(std::lower_bound(active_.begin(), active_.end(), slot), slot);
    if (!pinned) walkers_.insert(std::lower_bound(walkers_.begin(), walkers_.end(), slot), slot);
    return slot;
}

void NavCrowd::Remove(int slot) {
    Body& b = Get(slot);
    b.used = false;
    b.hasPath = false;
    GridErase(slot);
    active_.erase(std::lower_bound(active_.begin(), active_.end(), slot));
    if (!b.pinned) walkers_.erase(std::lower_bound(walkers_.begin(), walkers_.end(), slot));
    freeSlots_.push_back(slot);
}

void NavCrowd::Place(int slot, dtPolyRef ref, Vector3 onMesh) {
    Body& b = Get(slot);
    const float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
    b.corridor.reset(ref, pos);
    b.pos = b.next = onMesh;
    b.vel = b.dvel = b.nvel = Vector3::zero();
    b.forced = false;
    b.avoiding = false;
    b.cornerCount = 0;
    b.cornersStale = true;
    b.steerKnown = false;
    b.remaining = -1;
    b.neighbourCount = 0;
    GridMoved(slot);
}

// Detour's corridor move, without its search over the mesh when the point stays over the
// polygon underfoot: the search stops there, at the point, and the path keeps its polygons
// unless it comes back to that one further on. Detour then puts the point at the polygon's
// height.
void NavCrowd::Slide(Body& b, Vector3 to) {
    const float next[3] = {to.x, to.y, to.z};
    const float* at = b.corridor.getPos();
    const dtPolyRef* path = b.corridor.getPath();
    const int count = b.corridor.getPathCount();
    float h = at[1];
    if (count > 0 && dtVisfinite(at) && dtVisfinite(next) && std::find(path + 1, path + count, path[0]) == path + count) {
        if (mesh_.HeightOver(path[0], to, h, b.ground)) {
            SetCorridorPos(b, next[0], h, next[2]);
            return;
        }
        // Pushed against a wall, or stepping over into the next polygon of the path: Detour's
        // search ends at once. Against the wall the path stays as it is; stepping over, it loses
        // its first polygon unless the next one comes back further on.
        NavMesh::SurfaceMove move;
        if (mesh_.MoveFrom(path[0], at, next, move)) {
            const Vector3 onto = ToVector3(move.pos);
            if (move.ref == path[0]) {
                mesh_.HeightOver(path[0], onto, h, b.ground);  // or it stays at the height it had
                SetCorridorPos(b, move.pos[0], h, move.pos[2]);
                return;
            }
            if (count > 1 && move.ref == path[1] && std::find(path + 2, path + count, path[1]) == path + count &&
                mesh_.HeightOver(path[1], onto, h, b.ground)) {
                pathScratch_.assign(path + 1, path + count);
                b.corridor.setCorridor(b.corridor.getTarget(), pathScratch_.data(), count - 1);
                SetCorridorPos(b, move.pos[0], h, move.pos[2]);
                return;
            }
        }
    }
    b.corridor.movePosition(next, mesh_.query(), mesh_.filter());
}

// Detour has no setter for the corridor's position alone.
void NavCrowd::SetCorridorPos(Body& b, float x, float y, float z) {
    float* pos = const_cast<float*>(b.corridor.getPos());
    pos[0] = x;
    pos[1] = y;
    pos[2] = z;
}

void NavCrowd::MoveAlongSurface(int slot, Vector3 target) {
    Body& b = Get(slot);
    Slide(b, target);
    b.pos = b.next = ToVector3(b.corridor.getPos());
    GridMoved(slot);
    b.cornersStale = true;
    b.remaining = -1;
}

void NavCrowd::SetPath(int slot, const dtPolyRef* polys, int count, Vector3 end) {
    Body& b = Get(slot);
    const float target[3] = {end.x, end.y, end.z};
    b.corridor.setCorridor(target, polys, count);
    b.hasPath = true;
    b.fresh = true;
    b.dvel = b.nvel = Vector3::zero();
    FindCorners(b);
}

void NavCrowd::ClearPath(int slot) {
    Body& b = Get(slot);
    const float pos[3] = {b.pos.x, b.pos.y, b.pos.z};
    b.corridor.reset(b.corridor.getFirstPoly(), pos);
    b.hasPath = false;
    b.dvel = b.nvel = Vector3::zero();
    b.cornerCount = 0;
    b.steerKnown = false;
}

void NavCrowd::ForceVelocity(int slot, Vector3 v) {
    Body& b = Get(slot);
    b.forced = true;
    b.forcedVelocity = v;
}

void NavCrowd::FindCorners(Body& b) {
    b.cornerCount = b.corridor.findCorners(b.cornerVerts, b.cornerFlags, b.cornerPolys, kCorners, mesh_.query(),
                                           mesh_.filter());
    b.cornersFoundAt = b.pos;
    b.cornersStale = false;
    b.steerKnown = false;
    b.remaining = -1;
}

Vector3 NavCrowd::SteerDirection(const Body& b) const {
    if (b.cornerCount == 0) return Vector3::zero();
    // Aim short of the next corner on the side of the one after, so turns are rounded
    // rather than walked to the corner and back.
    Vector3 to0 = ToVector3(b.cornerVerts) - b.pos;
    Vector3 to1 = ToVector3(b.cornerVerts + std::min(1, b.cornerCount - 1) * 3) - b.pos;
    to0.y = to1.y = 0;
    const float len0 = to0.magnitude();
    const float len1 = to1.magnitude();
    if (len1 > 0.001f) to1 = to1 / len1;
    Vector3 dir = to0 - to1 * (len0 * 0.5f);
    dir.y = 0;
    return dir.normalized();
}

float NavCrowd::Slowdown(const Body& b) const {
    if (b.cornerCount == 0 || !(b.cornerFlags[b.cornerCount - 1] & DT_STRAIGHTPATH_END)) return 1.0f;
    Vector3 toEnd = ToVector3(b.cornerVerts + (b.cornerCount - 1) * 3) - b.pos;
    toEnd.y = 0;
    return std::min(1.0f, toEnd.magnitude() / (std::max(b.params.radius, kMinRadius) * 2.0f));
}

float NavCrowd::RemainingDistance(int slot) const {
    const Body& b = Get(slot);
    if (!b.hasPath) return Mathf::Infinity;
    // Asked by the agent's owner and by the sync before the step, most often with nothing moved between.
    if (b.remaining >= 0) return b.remaining;
    const int n = b.cornerCount;
    float sum = 0;
    if (n == 0) {
        sum = Vector3::Distance(b.pos, ToVector3(b.corridor.getTarget()));
    } else if (!(b.cornerFlags[n - 1] & DT_STRAIGHTPATH_END)) {
        // More turns ahead than the body keeps: walk the whole corridor, once a step.
        std::vector<Vector3> all = mesh_.Corners(b.pos, ToVector3(b.corridor.getTarget()), b.corridor.getPath(),
                                                 b.corridor.getPathCount());
        for (std::size_t i = 1; i < all.size(); ++i) sum += Vector3::Distance(all[i - 1], all[i]);
    } else {
        sum = Vector3::Distance(b.pos, ToVector3(b.cornerVerts));
        for (int i = 1; i < n; ++i)
            sum += Vector3::Distance(ToVector3(b.cornerVerts + (i - 1) * 3), ToVector3(b.cornerVerts + i * 3));
    }
    b.remaining = sum;
    return sum;
}

Vector3 NavCrowd::DesiredVelocity(int slot, float speed) const {
    const Body& b = Get(slot);
    if (!b.hasPath || speed <= 0) return Vector3::zero();
    if (!b.fresh && b.speedAtUpdate > 1e-4f) return b.nvel * (speed / b.speedAtUpdate);
    // No steering was computed at a speed above 0: head along the path.
    return SteerDirection(b) * (speed * Slowdown(b));
}

}  // namespace engine
