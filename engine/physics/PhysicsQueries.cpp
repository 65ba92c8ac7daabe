// The queries of PhysicsWorld: rays, sphere sweeps and overlaps on Bullet's broadphase.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/Overlap.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

using physics_detail::ColliderEntry;
using physics_detail::FromBt;
using physics_detail::PhysicsScene;
using physics_detail::ToBt;

namespace {

// An infinite cast reaches this far (float precision fades beyond).
constexpr float kFarthest = 10000.0f;

const btCollisionObject* ObjectOf(const btBroadphaseProxy* p) {
    return static_cast<const btCollisionObject*>(p->m_clientObject);
}

// A null entry counts as not allowed, so the callbacks can pass on what EntryOf returned without a
// check of their own.
bool Allowed(const ColliderEntry* e, std::uint32_t mask) { return e && (PhysicsScene::LayerBit(e->state.layer) & mask); }

// For a hit in a compound shape Bullet puts the child's index in m_triangleIndex; a hit without
// shape info gives -1.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// A hit while the query still runs. The entry is borrowed from the scene, so it is turned into
// handles by MakeHit before the query returns; distance is in world units, not Bullet's 0 to 1
// fraction.
struct RawHit {
    const ColliderEntry* entry;
    float distance;
    btVector3 point, normal;
};

RaycastHit MakeHit(const RawHit& r) {
    const ColliderEntry& e = *r.entry;
    RaycastHit hit;
    hit.collider = e.collider;
    hit.gameObject = &e.collider->gameObject();
    hit.rigidbody = e.attached ? e.attached->rb : nullptr;
    hit.point = FromBt(r.point);
    hit.normal = FromBt(r.normal);
    hit.distance = r.distance;
    hit.isTrigger = e.state.trigger;
    hit.layer = e.state.layer;
    return hit;
}

// Nearest first, one hit per collider; ties keep registration order.
std::vector<RaycastHit> Sorted(std::vector<RawHit>& raw) {
    // Sorting by serial and then distance puts a collider's hits side by side, its nearest first,
    // and unique keeps that first one. Hits (serial 7, 3 m), (4, 5 m), (7, 2 m) become (4, 5), (7,
    // 2), (7, 3); the last is dropped, and the final sort gives (7, 2), (4, 5).
    std::sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) {
        return a.entry->serial != b.entry->serial ? a.entry->serial < b.entry->serial : a.distance < b.distance;
    });
    raw.erase(std::unique(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) { return a.entry == b.entry; }),
              raw.end());
    // Must be stable: the list is in serial order here, and that is what settles equal distances.
    std::stable_sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) { return a.distance < b.distance; });
    std::vector<RaycastHit> hits;
    hits.reserve(raw.size());
    for (const RawHit& r : raw) hits.push_back(MakeHit(r));
    return hits;
}

// What a ray query reports: every hit, the nearest, or only whether there is one.
enum class RayWant { All, Nearest, Any };

// Bullet asks needsCollision about each candidate object, then calls addSingleResult for the hits
// of its shape test. The fraction returned there is the new limit of the ray, which is how the
// three wants differ: All leaves it alone, Nearest pulls it in to the hit, Any drops it to 0. The
// origin and length must be set before the test starts, because Sees and the distances depend on
// them.
struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(const PhysicsScene& s, std::uint32_t m, RayWant w) : scene(s), mask(m), want(w) {}

    // The exact shape test costs far more than this, and walkers cast from inside their own
    // capsule: an object none of whose colliders could be reported is not tested at all.
    bool needsCollision(btBroadphaseProxy* p) const override {
        const btCollisionObject* o = ObjectOf(p);
        if (!scene.MayHold(o, mask)) return false;
        bool reportable = false;
        PhysicsScene::ForEachColliderOf(o, [&](const ColliderEntry& e) { reportable = reportable || Sees(&e); });
        return reportable;
    }

    // A ray that starts inside a collider does not see it.
    bool Sees(const ColliderEntry* e) const {
        // The mask is checked first, so the containment test is spent on colliders of the wanted
        // layers alone.
        return Allowed(e, mask) && !physics_detail::Contains(e->state.geometry, scene.WorldPose(*e), from);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ColliderEntry* e = scene.EntryOf(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
        // A lone collider was looked at in needsCollision; a body's children are told apart here.
        if (PhysicsScene::SingleOf(r.m_collisionObject) != e && !Sees(e)) return m_closestHitFraction;
        // If SingleOf and EntryOf both gave null, the test above lets the hit through without
        // asking Sees; this one stops it before e is used.
        if (!Allowed(e, mask)) return m_closestHitFraction;
        // Bullet's hasHit() looks at this field, so an accepted hit has to set it.
        m_collisionObject = r.m_collisionObject;
        if (want == RayWant::Any) {
            if (!first) first = e;
            m_closestHitFraction = 0;  // nothing more to look at
            return m_closestHitFraction;
        }
        // A normal given in the object's own space is only turned, not moved, hence the basis
        // without the origin.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The point stays empty until Cast fills it in from the distance. A fraction of 0.25 on a
        // 40 m ray is stored as 10 m.
        hits.push_back({e, r.m_hitFraction * length, btVector3(), n.normalized()});
        // Farther shapes drop out from here on, but nearer ones found later are added behind this
        // hit, so the list can hold several and the caller still has to sort it.
        if (want == RayWant::Nearest) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }

    const PhysicsScene& scene;
    std::uint32_t mask;
    btVector3 from{0, 0, 0};  // set by Cast
    // World length of the whole cast, which turns hit fractions into distances.
    float length = 0;
    RayWant want;
    std::vector<RawHit> hits;             // All and Nearest
    const ColliderEntry* first = nullptr;  // Any
};

// Collects every collider a moving sphere meets, except those in skip, which the caller has
// already found overlapping the start. Without that list such a collider could be reported a
// second time with the sweep's own point and normal. The list is held by reference, so it must
// outlive the sweep and stay unchanged during it.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const PhysicsScene& s, std::uint32_t m, float len, const std::vector<RawHit>& skip)
        : scene(s), mask(m), length(len), skip(skip) {}

    bool needsCollision(btBroadphaseProxy* p) const override { return scene.MayHold(ObjectOf(p), mask); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const ColliderEntry* e = scene.EntryOf(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
        bool skipped = std::any_of(skip.begin(), skip.end(), [&](const RawHit& h) { return h.entry == e; });
        if (!Allowed(e, mask) || skipped) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Despite its name, Bullet's m_hitPointLocal is in world space for convex sweeps, so
        // unlike the normal it needs no turning.
        hits.push_back({e, r.m_hitFraction * length, r.m_hitPointLocal, n.normalized()});
        return m_closestHitFraction;  // stays 1: every hit counts
    }

    const PhysicsScene& scene;
    std::uint32_t mask;
    float length;
    const std::vector<RawHit>& skip;
    std::vector<RawHit> hits;
};

// Colliders overlapping a shape, in registration order: each broadphase candidate gets the
// same exact test the triggers use (a yes or no costs far less than contact points) as the
// walk offers it. The list is a scratch one per thread, good until the next query: a crowd
// asks hundreds of these a frame, and each list would cost a few allocations.
const std::vector<const ColliderEntry*>& Overlapping(const PhysicsScene& scene, const ColliderGeometry& probe,
                                                     Vector3 center, std::uint32_t mask) {
    thread_local std::vector<const ColliderEntry*> found;
    found.clear();
    struct Exact : btBroadphaseAabbCallback {
        Exact(const PhysicsScene& s, const ColliderGeometry& g, Vector3 at, std::uint32_t m)
            : scene(s), probe(g), pose(btQuaternion::getIdentity(), ToBt(at)), mask(m) {}
        bool process(const btBroadphaseProxy* p) override {
            const btCollisionObject* o = ObjectOf(p);
            // Returning true keeps the walk going; no candidate ends it early, since all overlaps
            // are wanted.
            if (!scene.MayHold(o, mask)) return true;
            PhysicsScene::ForEachColliderOf(o, [&](const ColliderEntry& e) {
                if (Allowed(&e, mask) && physics_detail::Overlap(probe, pose, e.state.geometry, scene.WorldPose(e)))
                    found.push_back(&e);
            });
            return true;
        }
        const PhysicsScene& scene;
        const ColliderGeometry& probe;
        btTransform pose;
        std::uint32_t mask;
    } exact(scene, probe, center, mask);
    // The probe is never rotated, so its bounds are simply the centre plus and minus this. A
    // sphere of radius 2 at (1, 0, 0) searches from (-1, -2, -2) to (3, 2, 2). Any kind other than
    // a box is measured by its radius.
    btVector3 reach = probe.kind == ColliderGeometry::Kind::Box ? ToBt(probe.halfExtents)
                                                                : btVector3(probe.radius, probe.radius, probe.radius);
    scene.AabbTest(exact.pose.getOrigin() - reach, exact.pose.getOrigin() + reach, mask, exact);
    std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    // An entry found more than once sits next to its copy after the sort by serial, so unique
    // removes it.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The floor keeps a zero or negative radius from making a degenerate sphere: 0 becomes 0.0001,
// close to a point test. SphereCastAll applies the same floor to the sphere it sweeps, so both of
// its halves use one size.
ColliderGeometry SphereProbe(float radius) {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    g.radius = std::max(radius, 1e-4f);
    return g;
}

// Copies the scratch list into handles before another query on this thread can overwrite it.
// Clearing keeps the room that out already has.
void Handles(const std::vector<const ColliderEntry*>& entries, std::vector<Handle<Collider>>& out) {
    out.clear();
    out.reserve(entries.size());
    for (auto* e : entries) out.emplace_back(e->collider);
}

std::vector<Handle<Collider>> Handles(const std::vector<const ColliderEntry*>& entries) {
    std::vector<Handle<Collider>> out;
    Handles(entries, out);
    return out;
}

// The cast's length along the direction made unit, or 0 when it reaches nowhere.
float CastLength(Vector3 unit, float maxDistance) {
    // Written as a negated comparison so that a NaN distance gives 0 too, like zero and negative
    // ones.
    if (unit == Vector3::zero() || !(maxDistance > 0)) return 0;
    // Infinity becomes 10000, while 25 stays 25.
    return std::min(maxDistance, kFarthest);
}

// The ray cast into the collector; false when it reaches nowhere.
bool Cast(const PhysicsScene& scene, Vector3 origin, Vector3 direction, float maxDistance, RayCollector& cb) {
    const Vector3 unit = direction.normalized();
    float length = CastLength(unit, maxDistance);
    if (length == 0) return false;
    // Set before the test runs, since the collector's Sees reads the origin from its first
    // callback on.
    cb.from = ToBt(origin);
    cb.length = length;
    btVector3 to = ToBt(origin + unit * length);
    scene.RayTest(cb.from, to, cb.mask, cb, cb.want == RayWant::Any);
    // Points are worked out here from the distances: 10 m on a 40 m ray is a lerp of 0.25. For Any
    // the list is empty and nothing happens.
    for (RawHit& h : cb.hits) h.point = cb.from.lerp(to, h.distance / length);
    return true;
}

// The ray's hits in the order found.
std::vector<RawHit> RayHits(const PhysicsScene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                            std::uint32_t mask, RayWant want) {
    RayCollector cb(scene, mask, want);
    // The result can be ignored: a ray that reaches nowhere leaves the list empty, which reads as
    // no hit.
    Cast(scene, origin, direction, maxDistance, cb);
    return std::move(cb.hits);
}

// A collider the ray meets, if any: the first found.
const ColliderEntry* AnyHit(const PhysicsScene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                            std::uint32_t mask) {
    RayCollector cb(scene, mask, RayWant::Any);
    Cast(scene, origin, direction, maxDistance, cb);
    return cb.first;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t layerMask) const {
    impl_->scene.PlacePending();
    auto raw = RayHits(impl_->scene, origin, direction, maxDistance, layerMask, RayWant::Nearest);
    // On a miss the caller's hit is left as it was.
    if (raw.empty()) return false;
    auto hits = Sorted(raw);
    hit = hits.front();
    return true;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask) const {
    impl_->scene.PlacePending();
    return AnyHit(impl_->scene, origin, direction, maxDistance, layerMask) != nullptr;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                           ColliderMark& met) const {
    impl_->scene.PlacePending();
    const ColliderEntry* e = AnyHit(impl_->scene, origin, direction, maxDistance, layerMask);
    if (!e) return false;
    // The leeway of 0 makes RayStillMeets answer false for this mark until RaycastMeets has
    // renewed it with a measured one.
    met = {e->collider, impl_->scene.syncs(), 0, 0, {}};
    return true;
}

// Runs the usual collector against the one object that holds the marked collider instead of the
// whole scene. A false answer is therefore no proof that the ray is free, and a caller then needs
// the full Raycast. On false the mark is left untouched.
bool PhysicsWorld::RaycastMeets(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                                ColliderMark& mark, bool* unsure) const {
    impl_->scene.PlacePending();
    const Collider* c = mark.collider.get();
    const ColliderEntry* e = c ? c->entry_ : nullptr;
    // The handle may be null, the collider may be out of the world, or its entry may have no
    // Bullet object; there is nothing to test in these cases.
    if (!e || !e->object) return false;
    const Vector3 unit = direction.normalized();
    float length = CastLength(unit, maxDistance);
    if (length == 0) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + unit * length);
    RayCollector cb(impl_->scene, layerMask, RayWant::Any);
    cb.from = from;
    cb.length = length;
    btScalar leeway = 0;
    impl_->scene.RayTestOne(from, to, layerMask, *e->object, cb, true, unsure, &leeway);
    if (!cb.first) return false;
    mark.sync = impl_->scene.syncs();
    // An object can hold several colliders, and the one met may be a sibling of the marked one.
    // The ray is still blocked, but the leeway then says nothing about the marked collider and is
    // stored as 0.
    mark.leeway = cb.first == e ? float(leeway) : 0.0f;
    // Serial and core may stay stale when the leeway is 0, because RayStillMeets returns before
    // reading them.
    if (mark.leeway > 0) {
        mark.serial = e->serial;
        PhysicsScene::CoreOf(*e, mark.core);
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 std::uint32_t layerMask) const {
    impl_->scene.PlacePending();
    auto raw = RayHits(impl_->scene, origin, direction, maxDistance, layerMask, RayWant::All);
    return Sorted(raw);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                    float maxDistance, std::uint32_t layerMask) const {
    impl_->scene.PlacePending();
    PhysicsScene& scene = impl_->scene;
    btSphereShape sphere(std::max(radius, 1e-4f));
    Vector3 dir = direction.normalized();
    btVector3 from = ToBt(origin);

    std::vector<RawHit> raw;
    // Overlaps at the start are gathered first, with distance 0, and serve as the skip list of the
    // sweep below. They are reported even when the direction is zero or maxDistance is 0, in which
    // case the sweep does not run.
    for (const ColliderEntry* e : Overlapping(scene, SphereProbe(radius), origin, layerMask))
        raw.push_back({e, 0.0f, physics_detail::ClosestPoint(e->state.geometry, scene.WorldPose(*e), from),
                       ToBt(-dir)});
    if (float length = CastLength(dir, maxDistance); length > 0) {
        btTransform start(btQuaternion::getIdentity(), from);
        btTransform end(btQuaternion::getIdentity(), ToBt(origin + dir * length));
        SweepCollector cb(scene, layerMask, length, raw);
        scene.world().convexSweepTest(&sphere, start, end, cb);
        // Joined only after the sweep is over, because the collector reads raw as its skip list
        // while it runs.
        raw.insert(raw.end(), cb.hits.begin(), cb.hits.end());
    }
    return Sorted(raw);
}

std::vector<Handle<Collider>> PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask) const {
    impl_->scene.PlacePending();
    return Handles(Overlapping(impl_->scene, SphereProbe(radius), center, layerMask));
}

void PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                                 std::vector<Handle<Collider>>& found) const {
    impl_->scene.PlacePending();
    Handles(Overlapping(impl_->scene, SphereProbe(radius), center, layerMask), found);
}

std::vector<Handle<Collider>> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, std::uint32_t layerMask) const {
    impl_->scene.PlacePending();
    ColliderGeometry box;
    box.kind = ColliderGeometry::Kind::Box;
    // The bounds and the overlap test expect positive half sizes, so (-1, 2, 3) is taken as (1, 2,
    // 3).
    box.halfExtents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    return Handles(Overlapping(impl_->scene, box, center, layerMask));
}

}  // namespace engine
