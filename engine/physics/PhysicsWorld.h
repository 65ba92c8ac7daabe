#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// The physics of one world (a World service): Bullet's collision world under our colliders
// and rigid bodies. It steps once per frame in FramePhase::Physics by the frame time:
//   1. reads every collider's and body's transform and fields (moved, scaled, retyped),
//   2. moves the dynamic bodies and writes their poses back,
//   3. sends the notifications of the overlaps found on the poses of 1: trigger exits,
//      trigger enters, collision enters, then trigger stays, each pair's two sides in turn.
// A new overlap waits (one frame at most) until every active component that would receive
// it has run its start step, so that start steps do not undo what an enter reported.
// A paused world (frame time 0) does not step.
//
// Queries see every enabled collider of an active object, triggers included, on the poses
// of the last step or SyncTransforms (a collider added since: as it is at the query).
// Masks select layers: bit n is layer n.
class PhysicsWorld {
public:
    // What casts look at unless told otherwise: every layer but "Ignore Raycast".
    static constexpr std::uint32_t DefaultRaycastLayers = ~Layers::Bit(2);

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- queries
    // The nearest hit along the ray within maxDistance. A collider that contains the origin
    // is not reported (the ray starts inside it), but those behind it are.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                 std::uint32_t layerMask = DefaultRaycastLayers) const;
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                 std::uint32_t layerMask = DefaultRaycastLayers) const;
    // Every collider hit along the ray, nearest first (one hit per collider).
    std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                       std::uint32_t layerMask = DefaultRaycastLayers) const;
    // Every collider the sphere touches when swept from origin along direction, nearest
    // first; ties keep registration order. Colliders the sphere already overlaps at the
    // origin come first, at distance 0, with the point nearest the origin on their surface
    // and the normal facing back along the sweep.
    std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                          float maxDistance = Mathf::Infinity,
                                          std::uint32_t layerMask = DefaultRaycastLayers) const;
    // Colliders overlapping (or touching) the sphere, in registration order.
    std::vector<Handle<Collider>> OverlapSphere(Vector3 center, float radius,
                                                std::uint32_t layerMask = Layers::All) const;
    // The same, written over `found`: a caller asking every frame keeps its list's room.
    void OverlapSphere(Vector3 center, float radius, std::uint32_t layerMask,
                       std::vector<Handle<Collider>>& found) const;
    // Colliders overlapping the axis-aligned box of the given centre and half size
    // (half the box's edge lengths), in registration order.
    std::vector<Handle<Collider>> OverlapBox(Vector3 center, Vector3 halfExtents,
                                             std::uint32_t layerMask = Layers::All) const;

    // --- what moved
    // A collider as the queries saw it at some moment.
    struct ColliderMark {
        Handle<Collider> collider;
        std::uint64_t sync = 0;
        // Set by RaycastMeets where the exact test settled the hit: how far the collider may
        // move before that ray could miss it, and where its core (a capsule's segment, a
        // sphere's centre) stood, in the collider's registration.
        float leeway = 0;
        std::uint64_t serial = 0;
        Vector3 core[2];
    };
    // As the yes-or-no Raycast; on a hit, `met` marks a collider the ray meets (any one, not
    // necessarily the nearest).
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                 ColliderMark& met) const;
    // Whether the marked collider still stands as it did when marked (same pose, shape, layer
    // and flags, in the world throughout): a query that met it then meets it now. Never for
    // one moved by a dynamic body, which every step moves (PhysicsMarks.cpp).
    bool StillSince(const ColliderMark& mark) const;
    // Whether the yes-or-no Raycast would meet the marked collider as it stands now, which
    // settles that Raycast's answer at the cost of one shape; the mark is then renewed. False
    // also when that cannot be told so (a collider of a dynamic body, or gone). Given
    // `unsure`, a ray that only the general shape test could settle (one grazing the shape or
    // starting at its surface) is not tested: false, with *unsure set.
    bool RaycastMeets(Vector3 origin, Vector3 direction, float maxDistance, std::uint32_t layerMask,
                      ColliderMark& mark, bool* unsure = nullptr) const;
    // Whether the ray that RaycastMeets last found meeting the marked collider meets it still,
    // told without the ray: the collider kept its shape and a layer of the mask, and no point
    // of it moved as far as the mark's leeway. False also when that cannot be told so.
    bool RayStillMeets(const ColliderMark& mark, std::uint32_t layerMask) const;

    // The colliders on some layers as the queries saw them at some moment.
    struct LayersMark {
        std::uint32_t layers = 0;
        std::uint64_t sync = ~std::uint64_t(0);  // unmarked: never still
    };
    LayersMark MarkLayers(std::uint32_t layerMask) const;
    // Whether a query that looks at no other layers than the marked ones answers as it did
    // when they were marked: no collider on them came, went, moved, changed its shape or
    // layer since, and none moves with a dynamic body (PhysicsMarks.cpp).
    bool StillSince(const LayersMark& mark) const;

    // --- layer collision matrix: which layers' colliders meet (all do at first). It rules
    // trigger and collision notifications and contacts, not queries.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);

    // Reads every transform now, as the step would, without moving anything.
    void SyncTransforms();
    // One step by deltaTime seconds (the frame's system calls it).
    void Step(float deltaTime);

    std::size_t colliderCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    // From destructors, when the world goes without switching components off: nothing is
    // notified and no other component is read.
    void Forget(Collider& c);
    void Forget(Rigidbody& rb);
    Vector3 VelocityOf(const Rigidbody& rb) const;
    void SetVelocityOf(Rigidbody& rb, Vector3 v);

    World& world_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> impl_;
};

// The current world's physics.
inline PhysicsWorld& Physics() { return World::Current().Service<PhysicsWorld>(); }

}  // namespace engine
