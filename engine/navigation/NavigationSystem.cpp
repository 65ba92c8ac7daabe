#include "engine/navigation/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"

namespace engine {
namespace {

static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "paths keep polygon references as 32 bits");

// A move by code up to this far slides the agent over the mesh; farther is a teleport.
constexpr float kSlideLimit = 1.0f;

template <class T>
void Erase(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Describe(Vector3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return buf;
}

CrowdBodyParams BodyOf(const NavMeshAgent& a) { return {a.radius, a.height, a.speed, a.acceleration}; }

}  // namespace

NavigationSystem::NavigationSystem(World& world) : world_(world) {
    systemId_ = world.AddSystem(FramePhase::Navigation, [this] { Update(float(world_.time().deltaTime)); });
    watcher_ = world.AddWatcher();
}

NavigationSystem::~NavigationSystem() {
    world_.RemoveSystem(systemId_);
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->slot_ = -1;
    }
    for (NavMeshObstacle* o : obstacles_) {
        o->system_ = nullptr;
        o->slot_ = -1;
    }
    for (NavMeshSurface* s : surfaces_) s->system_ = nullptr;
}

// --- mesh

void NavigationSystem::Rebuild() {
    dirty_ = false;
    std::vector<NavBox> boxes;
    boxes.reserve(surfaces_.size());
    for (NavMeshSurface* s : surfaces_) {
        if (!Finite(s->center) || !Finite(s->size) || !(s->size.x > 0) || !(s->size.z > 0) || s->size.y < 0) {
            Debug::LogError("navigation: NavMeshSurface on '" + s->gameObject().name() + "' has a bad box (centre " +
                            Describe(s->center) + ", size " + Describe(s->size) + "): left out of the mesh");
            continue;
        }
        boxes.push_back({s->center, s->size});
    }
    std::unique_ptr<NavMesh> mesh;
    if (!boxes.empty()) {
        std::string error;
        mesh = NavMesh::Build(boxes, settings_, error);
        if (!mesh) {
            Debug::LogError("navigation: building the mesh from " + std::to_string(boxes.size()) +
                            " surfaces failed: " + error + (mesh_ ? "; the previous mesh stays" : ""));
            return;
        }
    }
    for (NavMeshAgent* a : agents_) {
        a->slot_ = -1;
        a->needsPlacement_ = true;
    }
    for (NavMeshObstacle* o : obstacles_) {
        o->slot_ = -1;
        o->needsPlacement_ = true;
        o->rangeOf_ = 0;  // another mesh, other polygons
        Mark(*o);
    }
    crowd_.reset();
    mesh_ = std::move(mesh);
    ++meshVersion_;
    if (mesh_) Repopulate();
}

void NavigationSystem::EnsureMesh() {
    if (dirty_) Rebuild();
}

bool NavigationSystem::hasNavMesh() {
    EnsureMesh();
    return mesh_ != nullptr;
}

const NavMesh* NavigationSystem::navMesh() {
    EnsureMesh();
    return mesh_.get();
}

int NavigationSystem::polygonCount() {
    EnsureMesh();
    return mesh_ ? mesh_->polygonCount() : 0;
}

bool NavigationSystem::SamplePosition(Vector3 p, Vector3& onMesh) {
    EnsureMesh();
    dtPolyRef ref = 0;
    return mesh_ && mesh_->Project(p, ref, onMesh);
}

// --- crowd membership

void NavigationSystem::Repopulate() {
    crowd_ = std::make_unique<NavCrowd>(*mesh_);
    for (NavMeshAgent* a : agents_) Place(*a, a->transform().position());
    for (NavMeshObstacle* o : obstacles_) Place(*o);
}

bool NavigationSystem::Place(NavMeshAgent& a, Vector3 at) {
    a.needsPlacement_ = false;
    dtPolyRef ref = 0;
    Vector3 onMesh;
    if (!mesh_ || !crowd_ || !mesh_->Project(at, ref, onMesh)) return false;
    if (a.slot_ >= 0) {
        crowd_->Place(a.slot_, ref, onMesh);
    } else {
        a.slot_ = crowd_->Add(ref, onMesh, BodyOf(a), false);
    }
    Transform& t = a.transform();
    t.SetPosition(onMesh);
    a.lastPosition_ = t.position();
    a.writtenKnown_ = false;
    if (a.wantsPath_) Plan(a, a.destination_);
    return true;
}

bool NavigationSystem::Place(NavMeshObstacle& o) {
    o.needsPlacement_ = o.waiting_ = false;
    o.lastPosition_ = o.transform().position();
    o.atRest_ = true;
    o.restStamp_ = o.transform().worldStamp();
    dtPolyRef ref = 0;
    Vector3 onMesh;
    // Moved on, it is most often still over the polygon it was on.
    const dtPolyRef was = o.slot_ >= 0 && crowd_ ? crowd_->FirstPoly(o.slot_) : 0;
    if (!mesh_ || !crowd_ || !mesh_->Project(o.lastPosition_, ref, onMesh, was, was ? &crowd_->GroundRead(o.slot_) : nullptr)) {
        Unplace(o);
        return false;
    }
    if (o.slot_ >= 0) {
        crowd_->Place(o.slot_, ref, onMesh);
    } else {
        o.slot_ = crowd_->Add(ref, onMesh, {o.radius, o.height, 0.0f, 0.0f}, true);
    }
    return true;
}

void NavigationSystem::Unplace(NavMeshAgent& a) {
    if (a.slot_ >= 0 && crowd_) crowd_->Remove(a.slot_);
    a.slot_ = -1;
}

void NavigationSystem::Unplace(NavMeshObstacle& o) {
    if (o.slot_ >= 0 && crowd_) crowd_->Remove(o.slot_);
    o.slot_ = -1;
}

void NavigationSystem::Join(NavMeshSurface& s) {
    s.system_ = this;
    surfaces_.push_back(&s);
    dirty_ = true;
}

void NavigationSystem::Leave(NavMeshSurface& s) {
    Erase(surfaces_, &s);
    s.system_ = nullptr;
    dirty_ = true;
}

void NavigationSystem::Join(NavMeshAgent& a) {
    a.system_ = this;
    a.slot_ = -1;
    a.writtenKnown_ = false;
    a.needsPlacement_ = true;
    a.wantsPath_ = false;
    a.velocitySet_ = false;
    agents_.push_back(&a);
}

void NavigationSystem::Leave(NavMeshAgent& a) {
    Unplace(a);
    Erase(agents_, &a);
    a.system_ = nullptr;
    a.needsPlacement_ = false;
    a.wantsPath_ = false;
    a.velocitySet_ = false;
}

void NavigationSystem::Join(NavMeshObstacle& o) {
    o.system_ = this;
    o.slot_ = -1;
    o.rangeOf_ = 0;
    o.needsPlacement_ = true;
    o.index_ = obstacles_.size();
    obstacles_.push_back(&o);
    Transform& t = o.transform();
    t.Watch(watcher_);
    obstacleOn_.Add(t, o);
    Mark(o);
}

void NavigationSystem::Leave(NavMeshObstacle& o) {
    Unplace(o);
    obstacles_.erase(obstacles_.begin() + std::ptrdiff_t(o.index_));
    for (std::size_t i = o.index_; i < obstacles_.size(); ++i) obstacles_[i]->index_ = i;
    if (o.marked_) {
        Erase(markedObstacles_, &o);
        o.marked_ = false;
    }
    obstacleOn_.Remove(o.transform(), o);
    o.system_ = nullptr;
}

void NavigationSystem::Mark(NavMeshObstacle& o) {
    if (o.marked_) return;
    o.marked_ = true;
    markedObstacles_.push_back(&o);
}

// Any other obstacle stands where it was put, at rest, with the size it was given: nothing to do.
void NavigationSystem::TakeObstaclesToSync() {
    for (NavMeshObstacle* o : markedObstacles_) {
        o->marked_ = false;
        toSync_.Add(o->index_);
    }
    markedObstacles_.clear();
    obstacleOn_.TakeChanged(world_, watcher_, [this](const NavMeshObstacle& o) { toSync_.Add(o.index_); });
    obstaclesToSync_.clear();
    toSync_.Drain([this](std::size_t i) { obstaclesToSync_.push_back(obstacles_[i]); });
}

bool NavigationSystem::EnsurePlaced(NavMeshAgent& a) {
    EnsureMesh();
    if (a.slot_ < 0 && a.needsPlacement_) Place(a, a.transform().position());
    return a.slot_ >= 0;
}

// --- paths

bool NavigationSystem::Plan(NavMeshAgent& a, Vector3 target) {
    std::vector<dtPolyRef> polys;
    Vector3 end;
    NavMeshPathStatus status = mesh_->FindPath(crowd_->FirstPoly(a.slot_), crowd_->Position(a.slot_), target, polys, end);
    if (status != NavMeshPathStatus::PathComplete) {
        ClearPath(a);
        return false;
    }
    crowd_->SetPath(a.slot_, polys.data(), int(polys.size()), end);
    a.wantsPath_ = true;
    a.destination_ = end;
    return true;
}

void NavigationSystem::CalculatePath(NavMeshAgent& a, Vector3 target, NavMeshPath& path) {
    path = NavMeshPath();
    std::vector<dtPolyRef> polys;
    Vector3 end;
    const Vector3 from = crowd_->Position(a.slot_);
    path.status_ = mesh_->FindPath(crowd_->FirstPoly(a.slot_), from, target, polys, end);
    if (path.status_ == NavMeshPathStatus::PathInvalid) return;
    path.corners_ = mesh_->Corners(from, end, polys.data(), int(polys.size()));
    path.polys_.assign(polys.begin(), polys.end());
    path.meshVersion_ = meshVersion_;
}

bool NavigationSystem::Follow(NavMeshAgent& a, const NavMeshPath& path) {
    if (path.status_ != NavMeshPathStatus::PathComplete || path.corners_.empty()) {
        ClearPath(a);
        return false;
    }
    if (path.meshVersion_ == meshVersion_) {
        // The agent may have moved on since: follow from the polygon it is on now.
        auto it = std::find(path.polys_.begin(), path.polys_.end(), crowd_->FirstPoly(a.slot_));
        if (it != path.polys_.end()) {
            crowd_->SetPath(a.slot_, &*it, int(path.polys_.end() - it), path.corners_.back());
            a.wantsPath_ = true;
            a.destination_ = path.corners_.back();
            return true;
        }
    }
    return Plan(a, path.corners_.back());
}

void NavigationSystem::ClearPath(NavMeshAgent& a) {
    a.wantsPath_ = false;
    if (a.slot_ >= 0 && crowd_) crowd_->ClearPath(a.slot_);
}

bool NavigationSystem::Warp(NavMeshAgent& a, Vector3 position) {
    EnsureMesh();
    return Place(a, position);
}

// --- state

bool NavigationSystem::HasPath(const NavMeshAgent& a) const { return a.slot_ >= 0 && crowd_->HasPath(a.slot_); }

float NavigationSystem::RemainingDistance(const NavMeshAgent& a) const {
    return a.slot_ >= 0 ? crowd_->RemainingDistance(a.slot_) : Mathf::Infinity;
}

Vector3 NavigationSystem::DesiredVelocity(const NavMeshAgent& a) const {
    if (!HasPath(a) || crowd_->RemainingDistance(a.slot_) <= a.stoppingDistance) return Vector3::zero();
    return crowd_->DesiredVelocity(a.slot_, a.speed);
}

Vector3 NavigationSystem::Velocity(const NavMeshAgent& a) const {
    if (a.velocitySet_) return a.velocity_;
    return a.slot_ >= 0 ? crowd_->Velocity(a.slot_) : Vector3::zero();
}

// --- the frame

void NavigationSystem::SyncAgent(NavMeshAgent& a) {
    const Vector3 pos = a.transform().position();
    if (pos != a.lastPosition_) {
        Vector3 d = pos - a.lastPosition_;
        if (std::hypot(d.x, d.z) <= kSlideLimit && std::fabs(d.y) <= kSlideLimit) {
            crowd_->MoveAlongSurface(a.slot_, pos);
        } else if (!Place(a, pos)) {
            // Taken away from the mesh by code.
            ClearPath(a);
            Unplace(a);
            return;
        }
    }
    CrowdBodyParams body = BodyOf(a);
    if (crowd_->HasPath(a.slot_) && crowd_->RemainingDistance(a.slot_) <= a.stoppingDistance) body.maxSpeed = 0;
    crowd_->SetParams(a.slot_, body);
    if (a.velocitySet_) crowd_->ForceVelocity(a.slot_, a.velocity_);
}

void NavigationSystem::SyncObstacle(NavMeshObstacle& o, bool& walkersIndexed) {
    // Most obstacles stand still: seated people.
    if (!StoodStill(o)) {
        const Transform& t = o.transform();
        const Vector3 at = t.position();
        if (at != o.lastPosition_) {
            o.atRest_ = false;
            // One come to rest is put in its place at once, and then costs nothing more.
            const bool moving = !o.waiting_ || at != o.waitingAt_;
            if (moving && PlaceCanWait(o, at, walkersIndexed)) {
                o.waiting_ = true;
                o.waitingAt_ = at;
            } else if (!Place(o)) {
                return;
            }
        } else {
            o.atRest_ = true;
            o.restStamp_ = t.worldStamp();
        }
    }
    crowd_->SetParams(o.slot_, {o.radius, o.height, 0.0f, 0.0f});
}

// Whether it stands where it was last found at lastPosition_: its transform then kept the world
// stamp it had, which any move of it or of a parent bumps.
bool NavigationSystem::StoodStill(const NavMeshObstacle& o) {
    return o.atRest_ && o.transform().worldStamp() == o.restStamp_;
}

// A moved obstacle matters to the walkers that count it among their neighbours, and to its
// slot, which it keeps while it stays on the mesh. Its last place lies on a polygon inside the
// search box around where it stands now: the search finds that polygon, so it finds a place,
// and one no farther away, seen from above, than the polygon's nearest point. With no walker
// in neighbour range of anywhere that near, nor of its last place, nothing in the step depends
// on where exactly it lands: it is put there once somebody could meet it, as it would have
// been by then.
//
// The nearest point costs a polygon query, but it is never farther than the last place seen
// from above (that lies on the polygon, which is convex) and the polygon's height range up or
// down: with nobody within that much more, nobody is within the nearest point's reach either.
bool NavigationSystem::PlaceCanWait(NavMeshObstacle& o, Vector3 at, bool& walkersIndexed) {
    constexpr float kMargin = 1e-3f;
    const Vector3 e = mesh_->settings().projectionExtents;
    const Vector3 last = crowd_->Position(o.slot_);
    const Vector3 d = last - at;
    if (!(std::fabs(d.x) < e.x - kMargin && std::fabs(d.y) < e.y - kMargin && std::fabs(d.z) < e.z - kMargin))
        return false;
    const dtPolyRef ref = crowd_->FirstPoly(o.slot_);
    const float flat = std::hypot(d.x, d.z);
    if (Finite(at) && PolyHeightRange(o, ref)) {
        const float rise = std::max(std::fabs(at.y - o.polyLow_), std::fabs(at.y - o.polyHigh_));
        constexpr float kRounding = 1e-3f;  // far above what the nearest point's arithmetic can err by
        if (NoWalkerWithin(NavCrowd::kNeighbourRange + (flat + rise + kRounding) + kMargin, at, walkersIndexed))
            return true;
    }
    Vector3 nearest;
    if (!mesh_->NearestOnPoly(ref, at, nearest)) return false;
    const float spread = std::max(Vector3::Distance(at, nearest), flat);
    return NoWalkerWithin(NavCrowd::kNeighbourRange + spread + kMargin, at, walkersIndexed);
}

bool NavigationSystem::PolyHeightRange(NavMeshObstacle& o, dtPolyRef ref) {
    if (o.rangeOf_ != ref) {
        if (!mesh_->HeightRange(ref, o.polyLow_, o.polyHigh_)) return false;
        o.rangeOf_ = ref;
    }
    return true;
}

bool NavigationSystem::NoWalkerWithin(float reach, Vector3 at, bool& walkersIndexed) {
    if (!walkersIndexed) {
        crowd_->IndexWalkers();
        walkersIndexed = true;
    }
    return crowd_->NoWalkerWithin(at, reach);
}

void NavigationSystem::WriteBack(NavMeshAgent& a, float deltaTime) {
    Transform& t = a.transform();
    const Vector3 p = crowd_->Position(a.slot_);
    // Writing again what it wrote last, to an object and parents that did not move since (the
    // stamp stood), would change nothing: people standing in a queue.
    if (!a.writtenKnown_ || !SameBits(p, a.written_) || t.worldStamp() != a.writtenStamp_) {
        t.SetPosition(p);
        a.lastPosition_ = t.position();
        a.written_ = p;
        a.writtenStamp_ = t.worldStamp();
        a.writtenKnown_ = true;
    }
    if (!a.updateRotation || deltaTime <= 0) return;
    const Vector3 v = crowd_->Velocity(a.slot_);
    if (v.x * v.x + v.z * v.z < 1e-4f) return;
    // Upright, turning about the vertical towards where it goes. Its heading comes from the rotation
    // alone: one that did not turn since keeps the heading found for it.
    const Quaternion r = t.rotation();
    if (!a.facingKnown_ || !SameBits(r, a.facing_)) {
        const Vector3 f = r * Vector3::forward();
        a.facing_ = r;
        a.facingYaw_ = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
        a.facingKnown_ = true;
    }
    const float yaw = a.facingYaw_;
    const float turned = Mathf::MoveTowardsAngle(yaw, std::atan2(v.x, v.z) * Mathf::Rad2Deg, a.angularSpeed * deltaTime);
    if (std::fabs(Mathf::DeltaAngle(yaw, turned)) > 1e-3f) t.SetRotation(Quaternion::AngleAxis(turned, Vector3::up()));
}

void NavigationSystem::Update(float deltaTime) {
    EnsureMesh();
    if (crowd_) {
        for (NavMeshAgent* a : agents_)
            if (a->slot_ < 0 && a->needsPlacement_) Place(*a, a->transform().position());
        TakeObstaclesToSync();
        for (NavMeshObstacle* o : obstaclesToSync_)
            if (o->slot_ < 0 && (o->needsPlacement_ || (!StoodStill(*o) && o->transform().position() != o->lastPosition_)))
                Place(*o);
        for (NavMeshAgent* a : agents_)
            if (a->slot_ >= 0) SyncAgent(*a);
        bool walkersIndexed = false;  // after the agents' moves above
        for (NavMeshObstacle* o : obstaclesToSync_) {
            if (o->slot_ >= 0) SyncObstacle(*o, walkersIndexed);
            if (!StoodStill(*o)) Mark(*o);  // left waiting: looked at until it comes to rest
        }
        if (deltaTime > 0) crowd_->Update(deltaTime);
        // Like the per-frame steps, an agent whose destruction is pending sits out.
        for (NavMeshAgent* a : agents_)
            if (a->slot_ >= 0 && !a->destroyRequested()) WriteBack(*a, deltaTime);
    }
    for (NavMeshAgent* a : agents_) a->velocitySet_ = false;
}

}  // namespace engine
