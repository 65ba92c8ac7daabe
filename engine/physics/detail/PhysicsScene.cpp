#include "engine/physics/detail/PhysicsScene.h"

#include <algorithm>
#include <utility>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/core/GameObject.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Transform.h"

namespace engine::physics_detail {

namespace {

btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}

template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& v, T* item) {
    std::size_t i = item->index;
    if (i + 1 != v.size()) {
        std::swap(v[i], v.back());
        v[i]->index = i;
    }
    v.pop_back();
}

}  // namespace

PhysicsScene::PhysicsScene()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<Dispatcher>(config_.get())),
      broadphase_(std::make_unique<LayeredBroadphase>(kBodyTag)),
      solver_(std::make_unique<SettlingSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get())) {
    rows_.fill(~0u);
    CapsuleBoxAlgorithm::Register(*dispatcher_, capsuleBox_);
    OneChildCompoundAlgorithm::Register(*dispatcher_, compoundFirst_, compoundSecond_);
    world_->setGravity(ToBt(gravity_));
    // Static colliders are re-measured only when they move (SyncCollider).
    world_->setForceUpdateAllAabbs(false);
    // Fatter broadphase bounds: people shuffling about seldom leave theirs, which spares the
    // broadphase most of its pair searches (the exact tests reject the extra pairs cheaply).
    gDbvtMargin = 0.15f;
    filter_.scene = this;
    dispatcher_->scene = this;
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    gCalculateCombinedFrictionCallback = &MeanFriction;
}

PhysicsScene::~PhysicsScene() {
    // Bullet's world touches every object it still lists when it goes.
    for (auto& e : colliders_)
        if (e->object) Unplace(*e);
    for (auto& b : bodies_)
        if (b->body) world_->removeRigidBody(b->body.get());
}

// --- registration

ColliderEntry* PhysicsScene::Add(Collider& c) {
    auto owned = std::make_unique<ColliderEntry>();
    ColliderEntry* e = owned.get();
    e->collider = &c;
    e->scene = this;
    e->serial = nextSerial_++;
    e->index = colliders_.size();
    if (freeStamps_.empty()) {
        e->change = &changeStamps_.emplace_back();
    } else {
        e->change = freeStamps_.back();
        freeStamps_.pop_back();
    }
    *e->change = {0, e};
    Transform& t = c.transform();
    e->parent = t.parent();
    colliders_.push_back(std::move(owned));
    if (watcher_ < 0) {
        gameWorld_ = &c.world();
        watcher_ = gameWorld_->AddWatcher();
    }
    t.Watch(watcher_);
    onTransform_.Add(t, *e);
    // Placed in Bullet at the next Sync or query: code sets the fields after adding it.
    pending_.push_back(e);
    unplaced_ = true;
    Mark(*e);
    return e;
}

void PhysicsScene::Remove(ColliderEntry* e) {
    Unplace(*e);
    Attach(*e, nullptr);
    std::erase(pending_, e);
    if (e->marked) std::erase(marked_, e);
    onTransform_.Remove(e->collider->transform(), *e);
    freeStamps_.push_back(e->change);
    SwapRemove(colliders_, e);
}

void PhysicsScene::Follow(ColliderEntry& e, bool follow) {
    if (follow == e.following) return;
    e.following = follow;
    if (follow) followers_.push_back(&e);
    else std::erase(followers_, &e);
}

void PhysicsScene::PlacePending() {
    for (ColliderEntry* e : pending_)
        if (!Placed(*e)) {
            Attach(*e, Resolve(*e->collider));
            Place(*e);
        }
    pending_.clear();
}

BodyEntry* PhysicsScene::Add(Rigidbody& rb) {
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->index = bodies_.size();
    b->layer = rb.gameObject().layer();
    b->owner = &rb.gameObject();
    Owner& o = owners_[b->owner];
    o.body = ++o.count == 1 ? b.get() : nullptr;
    bodies_.push_back(std::move(b));
    bodyWatch_.push_back({&rb, false});
    // It becomes dynamic, and the colliders below it learn of it, in the next Sync: code
    // sets its fields after adding it, and a scene's bodies come in one batch.
    attachmentsDirty_ = true;
    return bodies_.back().get();
}

void PhysicsScene::Remove(BodyEntry* b, bool reattach) {
    for (ColliderEntry* e : AttachmentsInOrder(*b)) {
        Unplace(*e);
        Attach(*e, reattach ? Resolve(*e->collider, b) : nullptr);
        if (reattach) {
            Place(*e);
        } else {
            unplaced_ = true;
            Mark(*e);
        }
    }
    if (b->body) world_->removeRigidBody(b->body.get());
    if (auto it = owners_.find(b->owner); --it->second.count == 0) owners_.erase(it);
    else it->second.body = nullptr;  // which one is left is found by looking
    const bool reorder = b->dynamic || (bodies_.back()->dynamic && bodies_.back().get() != b);
    bodyWatch_[b->index] = bodyWatch_.back();
    bodyWatch_.pop_back();
    SwapRemove(bodies_, b);
    if (reorder) {
        dynamic_.clear();
        for (auto& body : bodies_)
            if (body->dynamic) dynamic_.push_back(body.get());
    }
}

void PhysicsScene::Attach(ColliderEntry& e, BodyEntry* b) {
    if (e.attached == b) return;
    if (e.attached) std::erase(e.attached->attachments, &e);
    e.attached = b;
    if (b) b->attachments.push_back(&e);
}

std::vector<ColliderEntry*> PhysicsScene::AttachmentsInOrder(const BodyEntry& b) {
    std::vector<ColliderEntry*> mine = b.attachments;
    std::sort(mine.begin(), mine.end(), [](const ColliderEntry* x, const ColliderEntry* y) { return x->index < y->index; });
    return mine;
}

// The nearest object up the tree with a body; of several bodies on one object, the first
// among its components. Most objects have none, and a moving crowd asks this often.
BodyEntry* PhysicsScene::Resolve(const Collider& c, const BodyEntry* excluded) const {
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        auto it = owners_.find(&t->gameObject());
        if (it == owners_.end()) continue;
        if (BodyEntry* only = it->second.body) {
            if (only != excluded) return only;
            continue;
        }
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->entry_ && rb->entry_ != excluded)
                return rb->entry_;
    }
    return nullptr;
}

// --- placing colliders in Bullet

namespace {

// The world pose of a collider's shape, its centre scaled with its object.
[[gnu::always_inline]] inline Pose ShapePose(const Collider& c, const Transform& t, Vector3 scale) {
    Vector3 position = t.position();
    Quaternion rotation = t.rotation();
    Vector3 offset = Vector3::Scale(c.center, scale);
    return {position + rotation * offset, rotation};
}

}  // namespace

ColliderState PhysicsScene::Read(const ColliderEntry& e) const {
    const Collider& c = *e.collider;
    const Transform& t = c.transform();
    Vector3 scale = t.lossyScale();

    ColliderState s;
    s.geometry = c.Geometry(scale);
    s.pose = ShapePose(c, t, scale);
    s.layer = c.gameObject().layer();
    s.trigger = c.isTrigger;
    s.material = c.material;
    if (const BodyEntry* b = e.attached; b && b->dynamic) {
        if (&b->rb->gameObject() == &c.gameObject()) {
            s.relative = {Vector3::Scale(c.center, scale), Quaternion::identity()};
        } else {
            Pose body = ObjectPose(*b);
            Quaternion inverse = Quaternion::Inverse(body.rotation);
            s.relative = {inverse * (s.pose.position - body.position), inverse * s.pose.rotation};
        }
    }
    return s;
}

// The fields a sync reads besides the placement: centre, trigger flag, layer (unless no layer
// changed), material and shape.
inline bool PhysicsScene::FieldsHold(const ColliderEntry& e, bool layersHeld) {
    const Collider& c = *e.collider;
    const ColliderState& was = e.state;
    return c.center == e.center && c.isTrigger == was.trigger &&
           (layersHeld || c.gameObject().layer() == was.layer) && c.material == was.material &&
           c.HasShapeFields(e.fields);
}

// Nothing to do for a collider whose object stood still and whose fields hold: the common
// case by far, so it is told without reading the pose or copying the state.
inline bool PhysicsScene::SyncStill(ColliderEntry& e, bool layersHeld) {
    const Collider& c = *e.collider;
    if (!e.object || (e.attached && e.attached->dynamic) || e.stamp != c.transform().worldStamp() ||
        !FieldsHold(e, layersHeld))
        return false;
    // A resting one moved neither in the last sync nor since (RestWhenStill would leave it).
    if (e.attached && !e.state.trigger && !e.resting) RestWhenStill(e, false);
    return true;
}

// A lone collider whose object moved, its scale and fields holding: all SyncCollider would
// find is another pose, which is read alone (a walking crowd is hundreds of these a step).
inline bool PhysicsScene::MovesOnly(ColliderEntry& e, bool layersHeld) {
    if (!e.object || (e.attached && e.attached->dynamic) || !FieldsHold(e, layersHeld)) return false;
    const Collider& c = *e.collider;
    const Transform& t = c.transform();
    const Vector3 scale = t.lossyScale();
    if (!(scale == e.scale)) return false;
    const Pose pose = ShapePose(c, t, scale);
    e.stamp = t.worldStamp();
    const bool moved = !(pose == e.state.pose);
    if (moved) {
        e.change->at = syncs_;
        LayerChanged(e.state.layer, syncs_);
        e.state.pose = pose;
    }
    if (e.attached && !e.state.trigger) RestWhenStill(e, moved);
    if (moved) {
        e.object->setWorldTransform(ToBt(pose));
        if (!e.object->isActive()) world_->Measure(*e.object);
    }
    return true;
}

// A solid of a dynamic body on the body's own object sits in the body where its centre and
// scale put it, and the step moves the body: while those and its fields hold, all a read
// would change is the world pose it keeps, which nothing reads of a body's child.
inline bool PhysicsScene::RidesStill(ColliderEntry& e, bool layersHeld) {
    const Collider& c = *e.collider;
    if (!e.compoundOf || &e.compoundOf->rb->gameObject() != &c.gameObject()) return false;
    const Transform& t = c.transform();
    if (!(t.lossyScale() == e.scale) || !FieldsHold(e, layersHeld)) return false;
    e.stamp = t.worldStamp();
    e.change->at = syncs_;
    return true;
}

void PhysicsScene::Remember(ColliderEntry& e) {
    const Transform& t = e.collider->transform();
    e.stamp = t.worldStamp();
    e.center = e.collider->center;
    e.scale = t.lossyScale();
    e.fields = e.collider->shapeFields();
}

void PhysicsScene::Place(ColliderEntry& e) {
    e.change->at = syncs_ + 1;  // new to whatever looks next
    e.reshapedAt = e.change->at;  // a shape it may not have had where it was
    e.state = Read(e);
    LayerChanged(e.state.layer, e.change->at);
    Remember(e);
    e.shape = MakeShape(e.state.geometry);
    BodyEntry* b = e.attached;
    // As though it had moved: a kinematic solid is yet to come to rest.
    Mark(e);
    Follow(e, b && b->dynamic);
    if (b && b->dynamic && !e.state.trigger) {
        e.compoundOf = b;
        b->children.push_back(&e);
        RebuildCompound(*b);
        return;
    }
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.shape.get());
    info.m_startWorldTransform = ToBt(e.state.pose);
    info.m_friction = e.state.material.dynamicFriction;
    e.object = std::make_unique<btRigidBody>(info);
    if (b) {
        int flags = e.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
        e.object->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    e.object->setUserPointer(&e);
    e.object->setUserIndex(kColliderTag);
    if (b) world_->AddKinematic(*e.object, int(LayerBit(e.state.layer)));
    else world_->addRigidBody(e.object.get(), int(LayerBit(e.state.layer)), -1);
    SetTrigger(e);
}

// A trigger needs no contacts; only a kinematic solid is left to Bullet to measure and
// to work out its velocity (for the bodies it pushes). The others sleep, and SyncCollider
// re-measures them when they move.
void PhysicsScene::SetTrigger(ColliderEntry& e) {
    btRigidBody& o = *e.object;
    int flags = o.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(e.state.trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);
    if (const btBroadphaseProxy* p = o.getBroadphaseHandle()) broadphase_->Pairs().Reflag(p);
    bool moving = e.attached && !e.state.trigger;
    if (moving && !o.isActive()) o.setInterpolationWorldTransform(o.getWorldTransform());
    if (moving) world_->Wake(o);
    else o.forceActivationState(ISLAND_SLEEPING);
    e.resting = false;
}

void PhysicsScene::Unplace(ColliderEntry& e) {
    LayerChanged(e.state.layer, syncs_ + 1);
    Follow(e, false);
    if (BodyEntry* b = e.compoundOf) {
        b->children.erase(std::find(b->children.begin(), b->children.end(), &e));
        e.compoundOf = nullptr;
        e.childIndex = -1;
        RebuildCompound(*b);
    } else if (e.object) {
        if (e.object->isKinematicObject()) world_->RemoveKinematic(*e.object);
        else world_->removeRigidBody(e.object.get());
        e.object.reset();
    }
    e.shape.reset();
}

// Only dynamic bodies' pairs have contact points.
void PhysicsScene::DropContacts(const btCollisionObject* o) {
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (!o || m->getBody0() == o || m->getBody1() == o) m->clearManifold();
    }
}

void PhysicsScene::ReplaceShape(ColliderEntry& e, const ColliderGeometry& g) {
    auto old = std::move(e.shape);  // Bullet may still point at it until the swap below
    e.shape = MakeShape(g);
    if (e.compoundOf) {
        RebuildCompound(*e.compoundOf);
    } else {
        e.object->setCollisionShape(e.shape.get());
        DropContacts(e.object.get());  // points of the old shape
    }
}

// --- the step

// Both walks read each entry, its collider and the collider's object.
void PhysicsScene::PrefetchAhead(std::size_t i) const {
    const std::size_t n = colliders_.size();
    if (i + kPrefetchFar < n) PrefetchObject(colliders_[i + kPrefetchFar].get(), sizeof(ColliderEntry));
    if (i + kPrefetchMid < n) PrefetchObject(colliders_[i + kPrefetchMid]->collider, sizeof(CapsuleCollider));  // the largest kind
    if (i + kPrefetchNear < n) PrefetchObject(&colliders_[i + kPrefetchNear]->collider->gameObject(), sizeof(GameObject));
}

void PhysicsScene::Sync(const World::Changes& changes) {
    ++syncs_;
    bool all = std::exchange(attachmentsDirty_, false);
    // Bodies are found again only for colliders that may have another one now.
    const bool resolve = all || std::exchange(unplaced_, false) || changes.parents != parentsAt_;
    parentsAt_ = changes.parents;
    const bool layersHeld = changes.layers == layersAt_;
    layersAt_ = changes.layers;
    // Nothing below moves a transform: what changed is taken first, for both walks.
    const bool some = resolve && !all;
    if (some)
        for (const ColliderEntry* e : marked_) resolving_.Add(e->index);
    if (gameWorld_) {
        onTransform_.TakeChanged(*gameWorld_, watcher_, [&](const ColliderEntry& e) {
            visit_.Add(e.index);
            if (some) resolving_.Add(e.index);
        });
    }
    auto resolveAt = [&](std::size_t i) {
        auto& e = colliders_[i];
        // A body came or went, the collider or one above it was moved to another parent
        // (which moves its stamp), or it is new.
        const Transform& t = e->collider->transform();
        const Transform* parent = t.parent();
        if (!all && parent == e->parent && Placed(*e) && e->stamp == t.worldStamp()) return;
        e->parent = parent;
        BodyEntry* now = Resolve(*e->collider);
        if (!Placed(*e)) {
            Attach(*e, now);  // placed below, once the bodies are
        } else if (now != e->attached) {
            Unplace(*e);
            Attach(*e, now);
            Place(*e);
        }
    };
    if (some) {
        resolving_.Drain(resolveAt);
    } else if (all) {
        for (std::size_t i = 0; i < colliders_.size(); ++i) {
            PrefetchAhead(i);
            resolveAt(i);
        }
    }
    BodyWatch* watch = bodyWatch_.data();
    for (auto& b : bodies_) {
        // Most are kinematic and stay so, with nothing to read while no layer changed.
        BodyWatch& w = *watch++;
        if (layersHeld && !w.dynamic && w.rb->isKinematic) continue;
        SyncBody(*b, layersHeld);
        w.dynamic = b->dynamic;
    }
    // Any other collider would be found still, with nothing to do.
    for (ColliderEntry* e : marked_) {
        e->marked = false;
        visit_.Add(e->index);
    }
    marked_.clear();
    for (ColliderEntry* e : followers_) {
        visit_.Add(e->index);
        LayerChanged(e->state.layer, syncs_);  // the step moves it
    }
    visit_.Drain([&](std::size_t i) {
        ColliderEntry& e = *colliders_[i];
        if (!(Placed(e) && (SyncStill(e, layersHeld) || MovesOnly(e, layersHeld) || RidesStill(e, layersHeld))))
            SyncCollider(e);
        // A kinematic solid goes to sleep over the syncs after its last move.
        if (e.object && e.attached && !e.attached->dynamic && !e.state.trigger && !e.resting) Mark(e);
    });
    pending_.clear();
}

void PhysicsScene::SyncCollider(ColliderEntry& e) {
    if (!Placed(e)) return Place(e);
    ColliderState s = Read(e);
    Remember(e);
    bool wantCompound = e.attached && e.attached->dynamic && !s.trigger;
    if (wantCompound != (e.compoundOf != nullptr)) {
        Unplace(e);
        Place(e);
        return;
    }
    if (s.layer != e.state.layer) {
        LayerChanged(e.state.layer, syncs_);
        LayerChanged(s.layer, syncs_);
    }
    if (e.object && (s.trigger != e.state.trigger || s.layer != e.state.layer)) {
        e.change->at = syncs_;
        e.state.trigger = s.trigger;
        e.object->getBroadphaseHandle()->m_collisionFilterGroup = int(LayerBit(s.layer));
        broadphase_->Regroup(e.object->getBroadphaseHandle());
        SetTrigger(e);
        DropContacts(e.object.get());
    }
    bool reshaped = !(s.geometry == e.state.geometry) || !(s.material == e.state.material);
    bool moved = !(s.pose == e.state.pose);
    bool movedInBody = !(s.relative == e.state.relative);
    if (reshaped) e.reshapedAt = syncs_;
    if (reshaped || moved || movedInBody) {
        e.change->at = syncs_;
        LayerChanged(s.layer, syncs_);
    }
    e.state = s;
    if (e.compoundOf) {
        if (reshaped) ReplaceShape(e, s.geometry);
        else if (movedInBody) e.compoundOf->compound->updateChildTransform(e.childIndex, ToBt(s.relative), true);
        return;
    }
    if (reshaped) {
        ReplaceShape(e, s.geometry);
        e.object->setFriction(s.material.dynamicFriction);
    }
    if (e.attached && !s.trigger) RestWhenStill(e, moved || reshaped);
    if (moved) e.object->setWorldTransform(ToBt(s.pose));
    // The step re-measures the objects it keeps awake.
    if ((reshaped || moved) && !e.object->isActive()) world_->Measure(*e.object);
}

// A kinematic solid that stood still through the last step has no velocity to give the
// bodies it touches: it sleeps, which spares the step its measuring, until it moves again.
// A crowd sitting in its seats is hundreds of these.
[[gnu::always_inline]] inline void PhysicsScene::RestWhenStill(ColliderEntry& e, bool moving) {
    btRigidBody& o = *e.object;
    bool movedBefore = std::exchange(e.movedInLastSync, moving);
    if (moving) {
        // Asleep, it kept its last pose as the step's start: the velocity comes out right.
        if (!o.isActive()) world_->Wake(o);
        e.resting = false;
        return;
    }
    if (movedBefore || e.resting) return;  // the Bullet object is left untouched
    e.resting = true;
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.forceActivationState(ISLAND_SLEEPING);
}

void PhysicsScene::Measure() { world_->updateAabbs(); }

// --- settings

void PhysicsScene::SetGravity(Vector3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (auto& b : bodies_)
        if (b->dynamic && b->useGravity) b->body->setGravity(ToBt(g));
}

void PhysicsScene::SetLayerCollision(int a, int b, bool collide) {
    unsigned sa = Slot(a), sb = Slot(b);
    ++rowsChanges_;
    if (collide) {
        rows_[sa] |= 1u << sb;
        rows_[sb] |= 1u << sa;
    } else {
        rows_[sa] &= ~(1u << sb);
        rows_[sb] &= ~(1u << sa);
    }
    for (auto& body : bodies_)
        if (body->dynamic) FilterSweeps(*body);
    DropContacts(nullptr);  // contacts of pairs the matrix now parts would still push
}

// --- lookups

ColliderEntry* PhysicsScene::EntryOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderTag) return static_cast<ColliderEntry*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    auto* b = static_cast<BodyEntry*>(o->getUserPointer());
    if (childIndex < 0 && b->children.size() == 1) childIndex = 0;
    return childIndex >= 0 && std::size_t(childIndex) < b->children.size() ? b->children[std::size_t(childIndex)]
                                                                            : nullptr;
}

bool PhysicsScene::Meets(const BodyEntry& b, const btCollisionObject* o) const {
    FilterInfo info = InfoOf(o);
    return info.valid && info.body != &b && LayersCollide(b.layer, info.layer);
}

bool PhysicsScene::MayHold(const btCollisionObject* o, std::uint32_t layerMask) const {
    FilterInfo info = InfoOf(o);
    return info.valid && (info.dynamic || (LayerBit(info.layer) & layerMask));
}

btTransform PhysicsScene::WorldPose(const ColliderEntry& e) const {
    if (e.object) return e.object->getWorldTransform();
    return e.compoundOf->body->getWorldTransform() * e.compoundOf->compound->getChildTransform(e.childIndex);
}

btVector3 PhysicsScene::VelocityAt(const ColliderEntry& e) const {
    return e.compoundOf ? e.compoundOf->velocityBefore : e.object->getLinearVelocity();
}

PhysicsScene::FilterInfo PhysicsScene::InfoOf(const btCollisionObject* o) const {
    FilterInfo info;
    if (o->getUserIndex() == kColliderTag) {
        auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
        info = {true, e->state.layer, false, e->attached};
    } else if (o->getUserIndex() == kBodyTag) {
        auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        info = {!b->children.empty(), b->layer, true, b};
    }
    return info;
}

// Contacts, each step: solid pairs with a dynamic body on one side, on layers that meet.
bool PhysicsScene::Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    FilterInfo x = scene->InfoOf(a), y = scene->InfoOf(b);
    if (!(x.dynamic || y.dynamic) || !scene->LayersCollide(x.layer, y.layer)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

// Most pairs are a trigger's, with no body to push: only pairs with a dynamic body go to
// Bullet's narrowphase, by its default near callback's steps, the filter above asked directly
// (of the pairs with a body, two in five are a trigger's, which its first test turns away).
void PhysicsScene::Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                                         btDispatcher*) {
    btBroadphasePairArray& all = pairs->getOverlappingPairArray();
    if (getNearCallback() != &btCollisionDispatcher::defaultNearCallback ||
        info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE) {
        scene->broadphase_->Pairs().ForEachWithBody([&](int slot) { getNearCallback()(all[slot], *this, info); });
        return;
    }
    scene->broadphase_->Pairs().ForEachWithBody([&](int slot) {
        btBroadphasePair& pair = all[slot];
        auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!Dispatcher::needsCollision(a, b)) return;
        btCollisionObjectWrapper first(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper second(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
        if (!pair.m_algorithm) pair.m_algorithm = findAlgorithm(&first, &second, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.m_algorithm) return;
        btManifoldResult result(&first, &second);
        pair.m_algorithm->processCollision(&first, &second, info, &result);
    });
}

// Which pairs the broadphase keeps: all that may ever notify or push as the colliders' flags
// and layers change, which the step then sorts out. Two static colliders never meet, nor
// does a body meet itself.
bool PhysicsScene::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    FilterInfo a = scene->InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    FilterInfo b = scene->InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.valid || !b.valid) return false;
    if (a.body && a.body == b.body) return false;
    return a.body || b.body;
}

}  // namespace engine::physics_detail
