#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

CABINDRILL_COMPONENT(Rigidbody);

Rigidbody::~Rigidbody() {
    // Only when the world is torn down without switching components off first.
    if (physics_) physics_->Forget(*this);
}

void Rigidbody::OnEnable() { world().Service<PhysicsWorld>().Register(*this); }

void Rigidbody::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

Vector3 Rigidbody::velocity() const { return physics_ ? physics_->VelocityOf(*this) : velocity_; }

void Rigidbody::SetVelocity(Vector3 v) {
    velocity_ = v;
    if (physics_) physics_->SetVelocityOf(*this, v);
}

}  // namespace engine
