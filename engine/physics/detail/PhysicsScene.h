#pragma once
// Internal to the physics layer: our colliders and bodies as Bullet objects.
//
// Every collider is its own Bullet object (static, or kinematic when it has a rigid body),
// except the solid colliders of a dynamic body, which are the children of that body's
// compound shape. Bullet objects point back at their entry through the user pointer.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/IndexSet.h"
#include "engine/core/Layers.h"
#include "engine/core/TransformMembers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/CapsuleBox.h"
#include "engine/physics/detail/LayeredBroadphase.h"
#include "engine/physics/detail/PhysicsSceneCompound.h"
#include "engine/physics/detail/PhysicsSceneWorld.h"
#include "engine/physics/detail/SettlingSolver.h"
#include "engine/physics/detail/Shapes.h"

namespace engine::physics_detail {

struct BodyEntry;

// The components of an object that may hear a trigger stay, as of a revision of its
// component list: a stay goes out every frame for every pair, to a handful of listeners
// among many components.
struct StayHearers {
    std::uint64_t revision = ~std::uint64_t(0);
    std::vector<Component*> list;
};

// A collider as last read from its component and transform.
struct ColliderState {
    Pose pose;  // world pose of the shape's centre
    int layer = 0;
    bool trigger = false;
    PhysicMaterial material;
    ColliderGeometry geometry;
    Pose relative;  // in a dynamic body: the pose relative to the body's object
};

class PhysicsScene;
struct ColliderEntry;

// A collider's change count beside the collider, in a table that stays in place: a walk over
// many pairs reads these, not the entries, of colliders that stood still.
struct ChangeStamp {
    std::uint64_t at = 0;  // the sync that last moved, reshaped or re-flagged it
    ColliderEntry* entry = nullptr;
};

// What Sync reads of a collider whose object moved comes first, in three cache lines with
// the state's fields it compares; a crowd walking the aisles is hundreds of these a step.
struct ColliderEntry {
    Collider* collider = nullptr;
    std::unique_ptr<btRigidBody> object;  // its own Bullet object, or null inside a compound
    BodyEntry* attached = nullptr;        // the rigid body it moves with
    ChangeStamp* change = nullptr;        // its own
    std::size_t index = 0;                // in PhysicsScene::colliders_
    // What the state was read from, so that a collider whose object stood still is read
    // without its pose.
    std::uint32_t stamp = 0;
    bool movedInLastSync = false;  // a kinematic solid's: the step after a move gives it velocity
    bool resting = false;          // put to sleep while still
    // Besides a change of its transform, what tells Sync to look at it: whether it is marked
    // (PhysicsScene::Mark) or moves with a dynamic body.
    bool marked = false, following = false;
    Vector3 center, scale;
    Collider::ShapeFields fields;
    std::uint64_t reshapedAt = 0;  // the sync that last gave it another shape, or placed it
    ColliderState state;
    PhysicsScene* scene = nullptr;
    std::uint64_t serial = 0;      // registration order; a re-registered collider gets a new one
    const Transform* parent = nullptr;  // as when `attached` was found
    std::unique_ptr<btConvexShape> shape;
    BodyEntry* compoundOf = nullptr;
    int childIndex = -1;
    StayHearers hearers;  // of the collider's object
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    const GameObject* owner = nullptr;  // the rigid body's object, as a key only
    std::size_t index = 0;
    bool dynamic = false;
    // Dynamic only: the Bullet body, whose compound holds the solid colliders.
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderEntry*> children;
    std::vector<ColliderEntry*> attachments;  // the colliders attached to it, in no set order
    Pose written;  // the object's pose as the last write-back left it
    btVector3 velocityBefore{0, 0, 0};  // at the start of the step, for the impacts it finds
    btTransform stepStart;              // for StopAtFirstHit
    btVector3 sweepCentre{0, 0, 0};     // local
    float sweepRadius = 0, sweepThreshold = 0;
    int layer = 0;
    StayHearers hearers;  // of the body's object, for its colliders on other objects
    bool useGravity = true, freezeRotation = false;
    float mass = 1;
};

class PhysicsScene {
public:
    // What a Bullet object's user pointer is.
    static constexpr int kColliderTag = 1;
    static constexpr int kBodyTag = 2;

    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    ColliderEntry* Add(Collider& c);
    void Remove(ColliderEntry* e);
    BodyEntry* Add(Rigidbody& rb);
    // Its colliders are re-attached at once, or (reattach false: the world is going and other
    // components may be gone) left unplaced until the next Sync.
    void Remove(BodyEntry* b, bool reattach = true);

    // Reads every body and collider (pose, shape, flags) into Bullet. What the world's
    // change counts say stood still since the last Sync is not read again, and only the
    // colliders that can have changed are looked at, in the order they came.
    void Sync(const World::Changes& changes);
    // A field of the collider was set: the next Sync looks at it.
    void Mark(ColliderEntry& e) {
        if (e.marked) return;
        e.marked = true;
        marked_.push_back(&e);
    }
    // Puts the colliders added since the last Sync into Bullet (for queries).
    void PlacePending();
    static bool Placed(const ColliderEntry& e) { return e.object || e.compoundOf; }
    void Simulate(float dt);
    // The broadphase bounds of what moved, as the step would (for queries between steps).
    void Measure();
    // Dynamic bodies' poses to their transforms.
    void WriteBack();

    void SetGravity(Vector3 g);
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (rows_[Slot(a)] >> Slot(b)) & 1u; }
    // Counts the changes of the layer matrix.
    std::uint64_t layerRowsChanges() const { return rowsChanges_; }

    // The collider behind a Bullet object (childIndex picks a compound's child).
    ColliderEntry* EntryOf(const btCollisionObject* o, int childIndex) const;
    // The collider that is the whole object, null for a body's compound.
    static ColliderEntry* SingleOf(const btCollisionObject* o) {
        return o->getUserIndex() == kColliderTag ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
    }
    // Every collider of a Bullet object: itself, or a body's solid colliders.
    template <class F>
    static void ForEachColliderOf(const btCollisionObject* o, F&& f) {
        if (ColliderEntry* e = SingleOf(o)) return f(*e);
        if (o->getUserIndex() == kBodyTag)
            for (ColliderEntry* child : static_cast<const BodyEntry*>(o->getUserPointer())->children) f(*child);
    }
    // Whether the object may hold colliders on the mask's layers (a body's children are
    // told apart per hit).
    bool MayHold(const btCollisionObject* o, std::uint32_t layerMask) const;
    // Whether a dynamic body pushes against the object (layers, itself).
    bool Meets(const BodyEntry& b, const btCollisionObject* o) const;
    btTransform WorldPose(const ColliderEntry& e) const;
    // The collision world's rayTest through only the objects that may hold colliders on the
    // mask's layers (see LayeredBroadphase::RayTest for anyHit).
    void RayTest(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                 btCollisionWorld::RayResultCallback& result, bool anyHit) const {
        broadphase_->RayTest(from, to, layerMask, result, anyHit);
    }
    // RayTest's look at one object, for a result with no hit yet (see LayeredBroadphase for
    // `unsure` and `leeway`).
    void RayTestOne(const btVector3& from, const btVector3& to, std::uint32_t layerMask, const btCollisionObject& o,
                    btCollisionWorld::RayResultCallback& result, bool anyHit, bool* unsure = nullptr,
                    btScalar* leeway = nullptr) const {
        if (const btBroadphaseProxy* p = o.getBroadphaseHandle())
            broadphase_->RayTestOne(from, to, layerMask, p, result, anyHit, unsure, leeway);
    }
    // The broadphase's box test through only the objects that may hold colliders on the
    // mask's layers, in no set order.
    void AabbTest(const btVector3& lo, const btVector3& hi, std::uint32_t layerMask,
                  btBroadphaseAabbCallback& callback) const {
        broadphase_->AabbTest(lo, hi, layerMask, callback);
    }
    // A dynamic body's as the step began (before its contacts took effect).
    btVector3 VelocityAt(const ColliderEntry& e) const;
    // A layer's mask bit; an out-of-range layer counts as Default.
    static std::uint32_t LayerBit(int layer) { return 1u << Slot(layer); }

    btDiscreteDynamicsWorld& world() { return *world_; }
    const btDiscreteDynamicsWorld& world() const { return *world_; }
    const std::vector<std::unique_ptr<ColliderEntry>>& colliders() const { return colliders_; }
    const std::vector<std::unique_ptr<BodyEntry>>& bodies() const { return bodies_; }
    // Counts the syncs; with ColliderEntry::change it tells what stood still since.
    std::uint64_t syncs() const { return syncs_; }
    // Whether the collider's shape and pose are as they were after the given sync (false for
    // what moves with a dynamic body, which the step itself moves).
    static bool StillSince(const ColliderEntry& e, std::uint64_t sync) {
        return e.object && !(e.attached && e.attached->dynamic) && e.change->at <= sync;
    }
    // The ends of a lone sphere's or capsule's core (a sphere's centre twice) where it stands.
    static void CoreOf(const ColliderEntry& e, Vector3 (&ends)[2]) {
        const btTransform& pose = e.object->getWorldTransform();
        const ColliderGeometry& g = e.state.geometry;
        const btVector3 half = g.kind == ColliderGeometry::Kind::Capsule
                                   ? pose.getBasis().getColumn(g.axis) * g.halfHeight
                                   : btVector3(0, 0, 0);
        ends[0] = FromBt(pose.getOrigin() + half);
        ends[1] = FromBt(pose.getOrigin() - half);
    }
    // Whether no collider on the mask's layers was placed, removed, moved, reshaped or put on
    // another layer after the given sync, nor moves with a dynamic body: then every query on
    // those layers answers as it did then.
    bool LayersStillSince(std::uint32_t layerMask, std::uint64_t sync) const {
        for (std::uint32_t m = layerMask; m; m &= m - 1)
            if (layerChangedAt_[std::size_t(std::countr_zero(m))] > sync) return false;
        return true;
    }

private:
    // Bullet works out contacts only for pairs that push each other; the trigger pairs'
    // overlaps are tested in ContactTracker.
    struct Dispatcher : btCollisionDispatcher {
        using btCollisionDispatcher::btCollisionDispatcher;
        bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
        void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                       btDispatcher* dispatcher) override;
        const PhysicsScene* scene = nullptr;
    };
    struct PairFilter : btOverlapFilterCallback {
        const PhysicsScene* scene = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    struct FilterInfo {
        bool valid = false;
        int layer = 0;
        bool dynamic = false;
        const BodyEntry* body = nullptr;
    };
    FilterInfo InfoOf(const btCollisionObject* o) const;
    static unsigned Slot(int layer) { return layer >= 0 && layer < Layers::Count ? unsigned(layer) : 0u; }

    BodyEntry* Resolve(const Collider& c, const BodyEntry* excluded = nullptr) const;
    static void Attach(ColliderEntry& e, BodyEntry* b);
    // The body's attachments in the order of colliders_.
    static std::vector<ColliderEntry*> AttachmentsInOrder(const BodyEntry& b);
    ColliderState Read(const ColliderEntry& e) const;
    static bool FieldsHold(const ColliderEntry& e, bool layersHeld);
    bool SyncStill(ColliderEntry& e, bool layersHeld);
    bool MovesOnly(ColliderEntry& e, bool layersHeld);
    bool RidesStill(ColliderEntry& e, bool layersHeld);
    void Remember(ColliderEntry& e);
    void Place(ColliderEntry& e);
    void Unplace(ColliderEntry& e);
    void SyncCollider(ColliderEntry& e);
    void PrefetchAhead(std::size_t i) const;
    void SyncBody(BodyEntry& b, bool layersHeld);
    void SetDynamic(BodyEntry& b, bool dynamic);
    void RebuildCompound(BodyEntry& b);
    void StopAtFirstHit(BodyEntry& b);
    void ApplyBodyFlags(BodyEntry& b);
    void ReplaceShape(ColliderEntry& e, const ColliderGeometry& g);
    Pose ObjectPose(const BodyEntry& b) const;
    void AddBody(BodyEntry& b);
    void FilterSweeps(BodyEntry& b);
    void SetTrigger(ColliderEntry& e);
    void RestWhenStill(ColliderEntry& e, bool moving);
    void DropContacts(const btCollisionObject* o);  // null: every object's

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    CapsuleBoxAlgorithm::CreateFunc capsuleBox_;
    OneChildCompoundAlgorithm::CreateFunc compoundFirst_{false}, compoundSecond_{true};
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<LayeredBroadphase> broadphase_;
    std::unique_ptr<SettlingSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    PairFilter filter_;
    std::array<std::uint32_t, Layers::Count> rows_;
    std::uint64_t rowsChanges_ = 0;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};

    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::deque<ChangeStamp> changeStamps_;
    std::vector<ChangeStamp*> freeStamps_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    // Of bodies_, in its order, what Sync needs to pass over one that stays kinematic, apart
    // from the entries: most bodies are, and their entries are then not read at all.
    struct BodyWatch {
        const Rigidbody* rb = nullptr;
        bool dynamic = false;  // the entry's, as its last SyncBody left it
    };
    std::vector<BodyWatch> bodyWatch_;
    std::vector<BodyEntry*> dynamic_;  // those of bodies_ that are dynamic, in its order
    // The objects with bodies: how many, and the body when it is the only one.
    struct Owner {
        BodyEntry* body = nullptr;
        int count = 0;
    };
    std::unordered_map<const GameObject*, Owner> owners_;
    std::vector<ColliderEntry*> pending_;
    // The colliders Sync looks at besides those on transforms that changed (the world's
    // watcher, from the first collider on): marked ones (new, re-placed, set, or coming to
    // rest) and those moving with a dynamic body.
    World* gameWorld_ = nullptr;
    int watcher_ = -1;
    TransformMembers<ColliderEntry> onTransform_;
    std::vector<ColliderEntry*> marked_, followers_;
    IndexSet visit_;  // of colliders_
    // Of colliders_: those whose body may be another after objects moved to other parents
    // (marked ones and those on transforms that changed: any other still has its parent and stamp).
    IndexSet resolving_;
    void Follow(ColliderEntry& e, bool follow);
    std::uint64_t nextSerial_ = 1;
    std::uint64_t syncs_ = 0;
    // Per layer, the last change of a collider on it, or of one leaving it.
    std::array<std::uint64_t, Layers::Count> layerChangedAt_{};
    void LayerChanged(int layer, std::uint64_t at) {
        std::uint64_t& was = layerChangedAt_[Slot(layer)];
        was = std::max(was, at);
    }
    bool attachmentsDirty_ = false;
    bool unplaced_ = false;  // a collider waits to be placed: the next Sync resolves its body
    // World::changes() as of the last Sync.
    std::uint64_t parentsAt_ = ~std::uint64_t(0), layersAt_ = ~std::uint64_t(0);
};

}  // namespace engine::physics_detail
