// The crowd's step: neighbours, steering, avoidance, moving, and pushing apart bodies
// that still overlap.
#include <algorithm>
#include <cmath>

#include "engine/navigation/NavCrowd.h"

namespace engine {
namespace {

constexpr float kNeighbourRange = NavCrowd::kNeighbourRange;  // also the grid's cell size
constexpr float kAvoidHorizon = 2.0f;    // s: meetings further ahead are left for later
constexpr float kAvoidMargin = 0.05f;    // m added to both radii when looking for a meeting
constexpr float kCornerRefreshDistance = 0.5f;
constexpr float kNearCorner = 1.0f;  // within this of the next turn, corners are kept exact
constexpr int kSeparationPasses = 4;
constexpr float kSeparationFactor = 0.7f;

unsigned CellHash(int x, int z) { return unsigned(x) * 73856093u ^ unsigned(z) * 19349663u; }
int CellIndex(float v) { return int(std::floor(v / kNeighbourRange)); }
float Flat(Vector3 v) { return v.x * v.x + v.z * v.z; }

}  // namespace

void NavCrowd::Update(float dt) {
    FitGrid();
    for (int i : walkers_) FindNeighbours(i);
    ++step_;
    for (int i : walkers_) {
        Body& b = Get(i);
        b.speedAtUpdate = b.params.maxSpeed;
        b.fresh = false;
        b.remaining = -1;
        Steer(b);
        Avoid(b, ((unsigned(i) + step_) & 1u) != 0);
        Integrate(b, dt);
    }
    SeparateOverlaps();
    for (int i : walkers_) Move(i);
}

void NavCrowd::FitGrid() {
    std::size_t buckets = 64;
    // Four buckets a body, so a search passes over few bodies of other cells: the table is
    // walked whole only here, when the crowd has grown or shrunk past a power of two.
    while (buckets < active_.size() * 4) buckets *= 2;
    if (buckets == buckets_.size()) return;
    for (std::vector<GridEntry>& bucket : buckets_) bucket.clear();
    buckets_.resize(buckets);
    bucketMask_ = unsigned(buckets - 1);
    for (int i : active_) {  // ascending
        Body& b = Get(i);
        b.nearbyKnown = false;
        b.bucket = CellHash(b.cellX, b.cellZ) & bucketMask_;
        buckets_[b.bucket].push_back({&b, i, b.cellX, b.cellZ});
    }
}

// Where the slot stands in a bucket, or would.
std::vector<NavCrowd::GridEntry>::iterator NavCrowd::SlotIn(std::vector<GridEntry>& bucket, int slot) {
    return std::lower_bound(bucket.begin(), bucket.end(), slot, [](const GridEntry& e, int s) { return e.slot < s; });
}

void NavCrowd::GridInsert(int slot) {
    Body& b = Get(slot);
    b.cellX = CellIndex(b.pos.x);
    b.cellZ = CellIndex(b.pos.z);
    b.bucket = CellHash(b.cellX, b.cellZ) & bucketMask_;
    std::vector<GridEntry>& bucket = buckets_[b.bucket];
    bucket.insert(SlotIn(bucket, slot), {&b, slot, b.cellX, b.cellZ});
    b.inGrid = true;
    CellChanged(b.cellX, b.cellZ);  // its own list too
}

void NavCrowd::GridErase(int slot) {
    Body& b = Get(slot);
    std::vector<GridEntry>& bucket = buckets_[b.bucket];
    bucket.erase(SlotIn(bucket, slot));
    b.inGrid = false;
    b.nearbyKnown = false;
    CellChanged(b.cellX, b.cellZ);
}

void NavCrowd::CellChanged(int cellX, int cellZ) {
    for (int z = cellZ - 1; z <= cellZ + 1; ++z)
        for (int x = cellX - 1; x <= cellX + 1; ++x)
            for (GridEntry& e : buckets_[CellHash(x, z) & bucketMask_])
                if (e.cellX == x && e.cellZ == z) e.body->nearbyKnown = false;
}

void NavCrowd::GridMoved(int slot) {
    Body& b = Get(slot);
    if (!b.inGrid || (CellIndex(b.pos.x) == b.cellX && CellIndex(b.pos.z) == b.cellZ)) return;
    GridErase(slot);
    GridInsert(slot);
}

void NavCrowd::FindNeighbours(int self) {
    Body& b = Get(self);
    const Vector3 at = b.pos;
    const float height = b.params.height;
    if (!b.nearbyKnown || b.aroundMask != bucketMask_ || b.aroundX != b.cellX || b.aroundZ != b.cellZ) {
        if (b.aroundMask != bucketMask_ || b.aroundX != b.cellX || b.aroundZ != b.cellZ) {
            unsigned* bucket = b.around;
            for (int z = b.cellZ - 1; z <= b.cellZ + 1; ++z)
                for (int x = b.cellX - 1; x <= b.cellX + 1; ++x) *bucket++ = CellHash(x, z) & bucketMask_;
            b.aroundMask = bucketMask_;
            b.aroundX = b.cellX;
            b.aroundZ = b.cellZ;
        }
        b.nearby.clear();
        const unsigned* bucket = b.around;
        for (int z = b.cellZ - 1; z <= b.cellZ + 1; ++z)
            for (int x = b.cellX - 1; x <= b.cellX + 1; ++x)
                for (const GridEntry& e : buckets_[*bucket++])
                    if (e.cellX == x && e.cellZ == z && e.slot != self) b.nearby.push_back(e.body);  // not another cell's
        b.nearbyKnown = true;
    }
    int count = 0;
    const Body* near[kMaxNeighbours] = {};  // copied whole after: a few moves, not a call
    float dist[kMaxNeighbours];
    for (const Body* other : b.nearby) {
        const Body& o = *other;
        const Vector3 d = o.pos - at;
        // Most bodies of the cells around are out of range; few of those in it are a storey away.
        const float d2 = Flat(d);
        if (d2 > kNeighbourRange * kNeighbourRange) continue;
        if (std::fabs(d.y) >= (height + o.params.height) * 0.5f) continue;
        // Keep the nearest, sorted by distance, the first found first among equals. The
        // farther ones step up as the search goes down: a shift of a few, not a memmove.
        int k = count;
        if (k == kMaxNeighbours) {
            if (!(dist[k - 1] > d2)) continue;
            --k;  // the farthest drops out
        } else {
            ++count;
        }
        for (; k > 0 && dist[k - 1] > d2; --k) {
            dist[k] = dist[k - 1];
            near[k] = near[k - 1];
        }
        dist[k] = d2;
        near[k] = &o;
    }
    std::copy(near, near + kMaxNeighbours, b.neighbours);
    b.neighbourCount = count;
}

void NavCrowd::Steer(Body& b) {
    b.dvel = Vector3::zero();
    if (!b.hasPath) return;
    // Only a turn needs fresh corners up close; the path's end stays where it is.
    const bool nearTurn = b.cornerCount > 0 && !(b.cornerFlags[0] & DT_STRAIGHTPATH_END) &&
                          Flat(ToVector3(b.cornerVerts) - b.pos) < kNearCorner * kNearCorner;
    if (b.cornersStale || nearTurn ||
        Flat(b.pos - b.cornersFoundAt) > kCornerRefreshDistance * kCornerRefreshDistance)
        FindCorners(b);
    if (b.steerKnown && SameBits(b.pos, b.steeredAt) && SameBits(b.params.maxSpeed, b.steeredSpeed) &&
        SameBits(b.params.radius, b.steeredRadius)) {
        b.dvel = b.steeredVelocity;
        return;
    }
    b.dvel = SteerDirection(b) * (std::max(b.params.maxSpeed, 0.0f) * Slowdown(b));
    b.steerKnown = true;
    b.steeredAt = b.pos;
    b.steeredSpeed = b.params.maxSpeed;
    b.steeredRadius = b.params.radius;
    b.steeredVelocity = b.dvel;
}

void NavCrowd::Avoid(Body& b, bool mayReuse) {
    const Vector3 previous = b.nvel;
    const bool wasAvoiding = b.avoiding;
    b.nvel = b.dvel;
    b.avoiding = false;
    if (b.neighbourCount == 0 || Flat(b.dvel) < 1e-8f) return;
    bool meeting = false;
    unsigned relevant = 0;
    for (int n = 0; n < b.neighbourCount; ++n) {
        const Body& o = *b.neighbours[n];
        Vector3 rel = o.pos - b.pos;
        Vector3 closing = b.dvel - o.vel;
        rel.y = closing.y = 0;
        const float reach = b.params.radius + o.params.radius + kAvoidMargin;
        const float speed2 = Flat(closing);
        if (speed2 < 1e-8f) continue;
        const float t = Vector3::Dot(rel, closing) / speed2;  // time of closest approach
        if (t <= 0) continue;
        const Vector3 miss = rel - closing * std::min(t, kAvoidHorizon);
        if (Flat(miss) < reach * reach) {
            meeting = true;
            relevant |= 1u << n;
        }
    }
    if (!meeting) return;
    b.avoiding = true;
    if (wasAvoiding && mayReuse) {
        // Every other step a walker still meeting somebody keeps the way it found.
        const float wanted = b.dvel.magnitude(), had = previous.magnitude();
        b.nvel = had > wanted ? previous * (wanted / had) : previous;
        return;
    }
    avoidance_->reset();
    for (int n = 0; n < b.neighbourCount; ++n) {
        const Body& o = *b.neighbours[n];
        if (!(relevant & (1u << n))) continue;  // only those it would run into
        const float pos[3] = {o.pos.x, o.pos.y, o.pos.z};
        const float vel[3] = {o.vel.x, o.vel.y, o.vel.z};
        const float dvel[3] = {o.dvel.x, o.dvel.y, o.dvel.z};
        avoidance_->addCircle(pos, o.params.radius, vel, dvel);
    }
    const float pos[3] = {b.pos.x, b.pos.y, b.pos.z};
    const float vel[3] = {b.vel.x, b.vel.y, b.vel.z};
    const float dvel[3] = {b.dvel.x, b.dvel.y, b.dvel.z};
    float nvel[3];
    avoidance_->sampleVelocityAdaptive(pos, b.params.radius, b.params.maxSpeed, vel, dvel, nvel, &avoidanceParams_);
    b.nvel = ToVector3(nvel);
}

void NavCrowd::Integrate(Body& b, float dt) {
    if (b.forced) {
        b.vel = b.forcedVelocity;
        b.forced = false;
    } else {
        Vector3 dv = b.nvel - b.vel;
        const float maxDelta = std::max(b.params.acceleration, 0.0f) * dt;
        const float ds = dv.magnitude();
        if (ds > maxDelta) dv = dv * (maxDelta / ds);
        b.vel += dv;
    }
    if (b.vel.sqrMagnitude() < 1e-8f) b.vel = Vector3::zero();
    b.next = b.pos + b.vel * dt;
}

void NavCrowd::SeparateOverlaps() {
    const std::uint64_t start = separationTick_;
    for (int pass = 0; pass < kSeparationPasses; ++pass) {
        bool pushed = false;
        for (int i : walkers_) {
            Body& b = Get(i);
            // One that touched nobody in this separation can touch only neighbours pushed since:
            // it stands where it stood then, and so do the others. With none, the pass leaves it be.
            const bool wasClear = b.clearAt > start;
            int first = 0;
            if (wasClear) {
                while (first < b.neighbourCount && b.neighbours[first]->pushedAt <= b.clearAt) ++first;
                if (first == b.neighbourCount) continue;
            }
            ++separationTick_;
            Vector3 push;
            int touching = 0;
            // Held here: a neighbour might be this very body as far as the compiler can tell.
            const float x = b.next.x, z = b.next.z, radius = b.params.radius;
            const std::uint64_t clearAt = b.clearAt;
            for (int n = first; n < b.neighbourCount; ++n) {
                const Body& o = *b.neighbours[n];
                if (wasClear && o.pushedAt <= clearAt) continue;
                const Vector3 d(x - o.next.x, 0, z - o.next.z);
                const float reach = radius + o.params.radius;
                const float d2 = Flat(d);
                if (d2 > reach * reach) continue;
                const float dist = std::sqrt(d2);
                // A still body does not give way: the walker takes the whole overlap.
                const float share = o.pinned ? 1.0f : 0.5f;
                if (dist < 1e-4f) {
                    // On top of each other: part sideways, each its own way.
                    Vector3 side = i > o.slot ? Vector3(-b.dvel.z, 0, b.dvel.x) : Vector3(b.dvel.z, 0, -b.dvel.x);
                    push += side.normalized() * 0.01f;
                } else {
                    push += d * ((reach - dist) * share * kSeparationFactor / dist);
                }
                ++touching;
            }
            if (touching) {
                b.next += push / float(touching);
                b.pushedAt = separationTick_;
                b.clearAt = 0;
                pushed = true;
            } else {
                b.clearAt = separationTick_;
            }
        }
        if (!pushed) break;  // every walker is clear of the others, as the passes left would find
    }
}

void NavCrowd::Move(int slot) {
    Body& b = Get(slot);
    if (b.next == b.pos) return;
    Slide(b, b.next);
    b.pos = b.next = ToVector3(b.corridor.getPos());
    GridMoved(slot);
    // Without a path the corridor only needs the polygon underfoot.
    if (!b.hasPath) b.corridor.reset(b.corridor.getFirstPoly(), b.corridor.getPos());
}

}  // namespace engine
