/*
 * Drives the scene and the contact tracker through a frame: component state is read in, the bodies
 * are simulated in substeps, their poses are written back, and the tracker then works out the
 * contacts. Registered components and the world are tied by physics_ and entry_, which are set and
 * cleared together, so a non-null entry_ means the component is in the scene. Registering or
 * unregistering twice does nothing.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

using physics_detail::ContactTracker;

namespace {
// Longer frames are cut into steps no longer than this, so that contacts stay stable.
constexpr float kMaxStep = 1.0f / 50.0f;
// Past 8 * 0.02 = 0.16 s the steps grow longer instead of more numerous: a 0.4 s frame runs as 8
// steps of 0.05 s.
constexpr int kMaxSteps = 8;
}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    world_.AddSystem(FramePhase::Physics, [this] { Step(float(world_.time().deltaTime)); });
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the service must not call back into it.
    for (auto& e : impl_->scene.colliders()) {
        e->collider->physics_ = nullptr;
        e->collider->entry_ = nullptr;
    }
    for (auto& b : impl_->scene.bodies()) {
        b->rb->physics_ = nullptr;
        b->rb->entry_ = nullptr;
    }
}

void PhysicsWorld::Step(float deltaTime) {
    if (deltaTime <= 0.0f) return;
    Impl& s = *impl_;
    s.scene.Sync(world_.changes());
    // A frame of 0.05 s is 2.5 steps, rounded up to 3. The small subtraction keeps rounding noise
    // from adding a step, so a ratio of 2.0001 still gives 2.
    int steps = std::clamp(int(std::ceil(deltaTime / kMaxStep - 1e-3f)), 1, kMaxSteps);
    for (int i = 0; i < steps; ++i) s.scene.Simulate(deltaTime / float(steps));
    s.scene.WriteBack();
    s.tracker.Update(s.scene, world_.changes());
}

void PhysicsWorld::SyncTransforms() {
    impl_->scene.Sync(world_.changes());
    impl_->scene.Measure();
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->scene.colliders().size(); }

void PhysicsWorld::SetGravity(Vector3 g) {
    gravity_ = g;
    impl_->scene.SetGravity(g);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The scene stores which layers collide, the opposite of ignore, hence the negation here and
    // in the getter.
    impl_->scene.SetLayerCollision(layerA, layerB, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    return !impl_->scene.LayersCollide(layerA, layerB);
}

// --- components

void PhysicsWorld::Register(Collider& c) {
    if (c.entry_) return;
    c.physics_ = this;
    c.entry_ = impl_->scene.Add(c);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (!c.entry_) return;
    // The tracker reads the entry, so it has to go before Remove takes the entry out.
    auto exits = impl_->tracker.Forget(*c.entry_);
    impl_->scene.Remove(std::exchange(c.entry_, nullptr));
    c.physics_ = nullptr;
    // Sent once the collider is out, so that what the handlers ask no longer sees it.
    ContactTracker::Send(exits);
}

void PhysicsWorld::Forget(Collider& c) {
    if (!c.entry_) return;
    // The exits returned here are dropped on purpose, as nothing may be notified from a
    // destructor.
    impl_->tracker.Forget(*c.entry_);
    impl_->scene.Remove(std::exchange(c.entry_, nullptr));
    c.physics_ = nullptr;
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.entry_) return;
    rb.physics_ = this;
    rb.entry_ = impl_->scene.Add(rb);
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    if (!rb.entry_) return;
    // Read while the body still exists; afterwards VelocityOf falls back to this stored value.
    rb.velocity_ = VelocityOf(rb);
    impl_->scene.Remove(rb.entry_);
    rb.entry_ = nullptr;
    rb.physics_ = nullptr;
}

void PhysicsWorld::Forget(Rigidbody& rb) {
    if (!rb.entry_) return;
    impl_->scene.Remove(rb.entry_, false);
    rb.entry_ = nullptr;
    rb.physics_ = nullptr;
}

Vector3 PhysicsWorld::VelocityOf(const Rigidbody& rb) const {
    auto* b = rb.entry_;
    return b && b->dynamic ? physics_detail::FromBt(b->body->getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::SetVelocityOf(Rigidbody& rb, Vector3 v) {
    // Without a dynamic body this does nothing.
    if (auto* b = rb.entry_; b && b->dynamic) b->body->setLinearVelocity(physics_detail::ToBt(v));
}

}  // namespace engine
