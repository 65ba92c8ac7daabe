// PhysicsScene's dynamic bodies: a compound of their solid colliders, stepped by Bullet.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine::physics_detail {

namespace {

constexpr float kMinMass = 1e-4f;

// The sweep that stops a fast body at the first solid thing in its way.
struct SweepStopper : btCollisionWorld::ClosestConvexResultCallback {
    SweepStopper(const PhysicsScene& s, const BodyEntry& b, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), scene(s), body(b) {}

    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return o != body.body.get() && o->hasContactResponse() && scene.Meets(body, o);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0) return 1;  // moving away from it
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const PhysicsScene& scene;
    const BodyEntry& body;
};

}  // namespace

Pose PhysicsScene::ObjectPose(const BodyEntry& b) const {
    const Transform& t = b.rb->transform();
    return {t.position(), t.rotation()};
}

void PhysicsScene::SetDynamic(BodyEntry& b, bool dynamic) {
    const std::vector<ColliderEntry*> mine = AttachmentsInOrder(b);
    for (ColliderEntry* e : mine) Unplace(*e);
    b.dynamic = dynamic;
    auto at = std::lower_bound(dynamic_.begin(), dynamic_.end(), &b,
                               [](const BodyEntry* x, const BodyEntry* y) { return x->index < y->index; });
    if (!dynamic && at != dynamic_.end() && *at == &b) dynamic_.erase(at);
    else if (dynamic && (at == dynamic_.end() || *at != &b)) dynamic_.insert(at, &b);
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
        AddBody(b);
    } else if (b.body) {
        rb.velocity_ = FromBt(b.body->getLinearVelocity());
        world_->removeRigidBody(b.body.get());
        b.body.reset();
        b.compound.reset();
    }
    for (ColliderEntry* e : mine) Place(*e);
}

void PhysicsScene::AddBody(BodyEntry& b) {
    world_->addRigidBody(b.body.get(), int(LayerBit(b.layer)), -1);
    b.body->forceActivationState(DISABLE_DEACTIVATION);
    FilterSweeps(b);
}

// Bullet's sweep that keeps a fast body from tunnelling reads the filter bits of the proxies:
// a body's mask holds the layers it meets.
void PhysicsScene::FilterSweeps(BodyEntry& b) {
    if (btBroadphaseProxy* proxy = b.body->getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = int(LayerBit(b.layer));
        proxy->m_collisionFilterMask = int(rows_[Slot(b.layer)]);
    }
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
    AddBody(b);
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
    // What StopAtFirstHit sweeps: a ball inside the body's bounds.
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 size = hi - lo;
    float extent = size[size.minAxis()];
    b.sweepCentre = (lo + hi) * 0.5f;
    b.sweepRadius = 0.4f * extent;
    b.sweepThreshold = 0.5f * extent;
}

void PhysicsScene::SyncBody(BodyEntry& b, bool layersHeld) {
    Rigidbody& rb = *b.rb;
    if (rb.isKinematic == b.dynamic) SetDynamic(b, !rb.isKinematic);
    if (!b.dynamic) {
        // Its layer changes only where some layer did.
        if (!layersHeld) b.layer = rb.gameObject().layer();
        return;
    }
    int layer = rb.gameObject().layer();
    if (layer != b.layer) {
        b.layer = layer;
        FilterSweeps(b);
        DropContacts(b.body.get());  // the layer matrix may part it from what it touches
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
    b.velocityBefore = b.body->getLinearVelocity();
}

void PhysicsScene::WriteBack() {
    for (BodyEntry* b : dynamic_) {
        const btTransform& t = b->body->getWorldTransform();
        Transform& tr = b->rb->transform();
        tr.SetPosition(FromBt(t.getOrigin()));
        if (!b->freezeRotation) tr.SetRotation(FromBt(t.getRotation()));
        b->written = ObjectPose(*b);
    }
}

void PhysicsScene::Simulate(float dt) {
    for (BodyEntry* b : dynamic_) b->stepStart = b->body->getWorldTransform();
    world_->stepSimulation(dt, 0, dt);
    for (BodyEntry* b : dynamic_)
        if (!b->children.empty()) StopAtFirstHit(*b);  // one with no solid passes all
}

// Bullet's own guard against tunnelling skips compound shapes, so fast small bodies would
// fall through a thin floor: a body that moved more than half its smallest extent in the
// step is swept from where it was and stopped where the sweep first hits; the next step's
// contacts take it from there.
void PhysicsScene::StopAtFirstHit(BodyEntry& b) {
    btTransform to = b.body->getWorldTransform();
    btVector3 start = b.stepStart * b.sweepCentre, end = to * b.sweepCentre;
    if ((end - start).length2() <= b.sweepThreshold * b.sweepThreshold) return;
    btSphereShape sphere(b.sweepRadius);
    SweepStopper stopper(*this, b, start, end);
    world_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), start),
                            btTransform(btQuaternion::getIdentity(), end), stopper);
    if (!stopper.hasHit()) return;
    to.setOrigin(b.stepStart.getOrigin().lerp(to.getOrigin(), stopper.m_closestHitFraction));
    b.body->setWorldTransform(to);
    b.body->setInterpolationWorldTransform(to);
}

}  // namespace engine::physics_detail
