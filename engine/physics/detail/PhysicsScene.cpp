#include "engine/physics/detail/PhysicsScene.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine::physics_detail {

namespace {

constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;
constexpr float kMinMass = 1e-4f;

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
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())) {
    rows_.fill(~0u);
    world_->setGravity(ToBt(gravity_));
    // Static colliders are re-measured only when they move (SyncCollider).
    world_->setForceUpdateAllAabbs(false);
    filter_.scene = this;
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    gCalculateCombinedFrictionCallback = &MeanFriction;
}

PhysicsScene::~PhysicsScene() {
    // Bullet's world touches every object it still lists when it goes.
    for (auto& e : colliders_)
        if (e->object) world_->removeRigidBody(e->object.get());
    for (auto& b : bodies_)
        if (b->body) world_->removeRigidBody(b->body.get());
}

// --- registration

ColliderEntry* PhysicsScene::Add(Collider& c) {
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->serial = nextSerial_++;
    e->index = colliders_.size();
    e->attached = Resolve(c);
    Place(*e);
    colliders_.push_back(std::move(e));
    return colliders_.back().get();
}

void PhysicsScene::Remove(ColliderEntry* e) {
    Unplace(*e);
    SwapRemove(colliders_, e);
}

BodyEntry* PhysicsScene::Add(Rigidbody& rb) {
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->index = bodies_.size();
    b->layer = rb.gameObject().layer();
    bodies_.push_back(std::move(b));
    BodyEntry* p = bodies_.back().get();
    if (!rb.isKinematic) SetDynamic(*p, true);
    // Colliders below it learn of it in the next Sync (a scene's bodies come in one batch).
    attachmentsDirty_ = true;
    return p;
}

void PhysicsScene::Remove(BodyEntry* b, bool reattach) {
    for (auto& e : colliders_)
        if (e->attached == b) {
            Unplace(*e);
            e->attached = reattach ? Resolve(*e->collider, b) : nullptr;
            if (reattach) Place(*e);
        }
    if (b->body) world_->removeRigidBody(b->body.get());
    SwapRemove(bodies_, b);
}

BodyEntry* PhysicsScene::Resolve(const Collider& c, const BodyEntry* excluded) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->entry_ && rb->entry_ != excluded)
                return rb->entry_;
    return nullptr;
}

// --- placing colliders in Bullet

ColliderState PhysicsScene::Read(const ColliderEntry& e) const {
    const Collider& c = *e.collider;
    const Transform& t = c.transform();
    Vector3 scale = t.lossyScale();
    Vector3 position = t.position();
    Quaternion rotation = t.rotation();
    Vector3 offset = Vector3::Scale(c.center, scale);

    ColliderState s;
    s.geometry = c.Geometry(scale);
    s.pose = {position + rotation * offset, rotation};
    s.layer = c.gameObject().layer();
    s.trigger = c.isTrigger;
    s.material = c.material;
    if (const BodyEntry* b = e.attached; b && b->dynamic) {
        if (&b->rb->gameObject() == &c.gameObject()) {
            s.relative = {offset, Quaternion::identity()};
        } else {
            Pose body = ObjectPose(*b);
            Quaternion inverse = Quaternion::Inverse(body.rotation);
            s.relative = {inverse * (s.pose.position - body.position), inverse * rotation};
        }
    }
    return s;
}

void PhysicsScene::Place(ColliderEntry& e) {
    e.state = Read(e);
    e.shape = MakeShape(e.state.geometry);
    BodyEntry* b = e.attached;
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
    int flags = e.object->getCollisionFlags();
    if (b) flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e.state.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    e.object->setUserPointer(&e);
    e.object->setUserIndex(kColliderTag);
    AddObject(*e.object, e.state.layer);
}

void PhysicsScene::Unplace(ColliderEntry& e) {
    if (BodyEntry* b = e.compoundOf) {
        b->children.erase(std::find(b->children.begin(), b->children.end(), &e));
        e.compoundOf = nullptr;
        e.childIndex = -1;
        RebuildCompound(*b);
    } else if (e.object) {
        world_->removeRigidBody(e.object.get());
        e.object.reset();
    }
    e.shape.reset();
}

void PhysicsScene::AddObject(btRigidBody& o, int layer) {
    world_->addRigidBody(&o, Layers::Bit(layer), -1);
    if (!o.isStaticObject()) o.forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsScene::Refilter(btRigidBody& o, int layer) {
    world_->removeRigidBody(&o);
    AddObject(o, layer);
}

void PhysicsScene::ReplaceShape(ColliderEntry& e, const ColliderGeometry& g) {
    auto old = std::move(e.shape);  // Bullet may still point at it until the swap below
    e.shape = MakeShape(g);
    if (e.compoundOf) {
        RebuildCompound(*e.compoundOf);
    } else {
        e.object->setCollisionShape(e.shape.get());
    }
}

// --- dynamic bodies

Pose PhysicsScene::ObjectPose(const BodyEntry& b) const {
    const Transform& t = b.rb->transform();
    return {t.position(), t.rotation()};
}

void PhysicsScene::SetDynamic(BodyEntry& b, bool dynamic) {
    std::vector<ColliderEntry*> mine;
    for (auto& e : colliders_)
        if (e->attached == &b) {
            mine.push_back(e.get());
            Unplace(*e);
        }
    b.dynamic = dynamic;
    Rigidbody& rb = *b.rb;
    if (dynamic) {
        b.compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, kMinMass), nullptr, b.compound.get());
        b.written = ObjectPose(b);
        info.m_startWorldTransform = ToBt(b.written);
        info.m_angularDamping = 0.05f;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kBodyTag);
        b.body->setLinearVelocity(ToBt(rb.velocity_));
        ApplyBodyFlags(b);
        AddObject(*b.body, b.layer);
    } else if (b.body) {
        rb.velocity_ = FromBt(b.body->getLinearVelocity());
        world_->removeRigidBody(b.body.get());
        b.body.reset();
        b.compound.reset();
    }
    for (ColliderEntry* e : mine) Place(*e);
}

void PhysicsScene::RebuildCompound(BodyEntry& b) {
    world_->removeRigidBody(b.body.get());
    auto compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderEntry* child = b.children[i];
        child->childIndex = int(i);
        compound->addChildShape(ToBt(child->state.relative), child->shape.get());
    }
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    // One friction per Bullet body: that of its first solid collider.
    b.body->setFriction(b.children.empty() ? PhysicMaterial{}.dynamicFriction
                                           : b.children.front()->state.material.dynamicFriction);
    ApplyBodyFlags(b);
    // Re-adding makes the broadphase pair it anew under the filter.
    AddObject(*b.body, b.layer);
}

void PhysicsScene::ApplyBodyFlags(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    b.useGravity = rb.useGravity;
    b.freezeRotation = rb.freezeRotation;
    b.mass = rb.mass;
    float mass = std::max(rb.mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    b.compound->calculateLocalInertia(mass, inertia);
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
    b.body->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    if (rb.freezeRotation) b.body->setAngularVelocity(btVector3(0, 0, 0));
    int flags = b.body->getFlags();
    b.body->setFlags(rb.useGravity ? flags & ~BT_DISABLE_WORLD_GRAVITY : flags | BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(rb.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    // Fast small bodies must not fall through a thin floor between two steps.
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 size = hi - lo;
    float extent = size[size.minAxis()];
    b.body->setCcdMotionThreshold(0.5f * extent);
    b.body->setCcdSweptSphereRadius(0.4f * extent);
}

// --- the step

void PhysicsScene::Sync() {
    if (attachmentsDirty_) {
        attachmentsDirty_ = false;
        for (auto& e : colliders_)
            if (BodyEntry* now = Resolve(*e->collider); now != e->attached) {
                Unplace(*e);
                e->attached = now;
                Place(*e);
            }
    }
    for (auto& b : bodies_) SyncBody(*b);
    for (auto& e : colliders_) SyncCollider(*e);
}

void PhysicsScene::SyncBody(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    if (rb.isKinematic == b.dynamic) SetDynamic(b, !rb.isKinematic);
    int layer = rb.gameObject().layer();
    if (!b.dynamic) {
        b.layer = layer;
        return;
    }
    if (layer != b.layer) {
        b.layer = layer;
        Refilter(*b.body, layer);
    }
    if (rb.useGravity != b.useGravity || rb.freezeRotation != b.freezeRotation || rb.mass != b.mass)
        ApplyBodyFlags(b);
    // Code moved the object since the last write-back: teleport, keeping the velocity.
    if (Pose now = ObjectPose(b); !(now == b.written)) {
        btTransform t = ToBt(now);
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        b.written = now;
    }
}

void PhysicsScene::SyncCollider(ColliderEntry& e) {
    if (!e.object && !e.compoundOf) return Place(e);
    ColliderState s = Read(e);
    bool wantCompound = e.attached && e.attached->dynamic && !s.trigger;
    if (s.trigger != e.state.trigger || s.layer != e.state.layer || wantCompound != (e.compoundOf != nullptr)) {
        Unplace(e);
        Place(e);
        return;
    }
    bool reshaped = !(s.geometry == e.state.geometry) || !(s.material == e.state.material);
    bool moved = !(s.pose == e.state.pose);
    bool movedInBody = !(s.relative == e.state.relative);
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
    if (moved) e.object->setWorldTransform(ToBt(s.pose));
    if (reshaped || moved) world_->updateSingleAabb(e.object.get());
}

void PhysicsScene::Simulate(float dt) { world_->stepSimulation(dt, 0, dt); }

void PhysicsScene::WriteBack() {
    for (auto& b : bodies_) {
        if (!b->dynamic) continue;
        const btTransform& t = b->body->getWorldTransform();
        Transform& tr = b->rb->transform();
        tr.SetPosition(FromBt(t.getOrigin()));
        if (!b->freezeRotation) tr.SetRotation(FromBt(t.getRotation()));
        b->written = ObjectPose(*b);
    }
}

// --- settings

void PhysicsScene::SetGravity(Vector3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (auto& b : bodies_)
        if (b->dynamic && b->useGravity) b->body->setGravity(ToBt(g));
}

void PhysicsScene::SetLayerCollision(int a, int b, bool collide) {
    unsigned sa = Slot(a), sb = Slot(b);
    if (collide) {
        rows_[sa] |= 1u << sb;
        rows_[sb] |= 1u << sa;
    } else {
        rows_[sa] &= ~(1u << sb);
        rows_[sb] &= ~(1u << sa);
    }
    for (auto& e : colliders_)
        if (e->object) Refilter(*e->object, e->state.layer);
    for (auto& body : bodies_)
        if (body->dynamic) Refilter(*body->body, body->layer);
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

bool PhysicsScene::MayHold(const btCollisionObject* o, int layerMask) const {
    FilterInfo info = InfoOf(o);
    return info.valid && (info.dynamic || (Layers::Bit(info.layer) & layerMask));
}

btTransform PhysicsScene::WorldPose(const ColliderEntry& e) const {
    if (e.object) return e.object->getWorldTransform();
    return e.compoundOf->body->getWorldTransform() * e.compoundOf->compound->getChildTransform(e.childIndex);
}

btVector3 PhysicsScene::VelocityAt(const ColliderEntry& e) const {
    return e.object ? e.object->getLinearVelocity() : e.compoundOf->body->getLinearVelocity();
}

PhysicsScene::FilterInfo PhysicsScene::InfoOf(const btCollisionObject* o) const {
    FilterInfo info;
    if (o->getUserIndex() == kColliderTag) {
        auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
        info = {true, e->state.layer, e->state.trigger, false, e->attached};
    } else if (o->getUserIndex() == kBodyTag) {
        auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        info = {!b->children.empty(), b->layer, false, true, b};
    }
    return info;
}

// Which pairs Bullet tests at all: those that can notify or push. Trigger pairs need a rigid
// body on one side, solid pairs a dynamic body; a body never meets itself.
bool PhysicsScene::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    FilterInfo a = scene->InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    FilterInfo b = scene->InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.valid || !b.valid) return false;
    if (a.body && a.body == b.body) return false;
    if (!scene->LayersCollide(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
}

}  // namespace engine::physics_detail
