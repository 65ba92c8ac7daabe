/*
 * Ties colliders to the physics world and works out their shapes in world units. Enabling
 * registers a collider with PhysicsWorld, disabling unregisters it, and a field set in between
 * marks its entry in the scene. Each Geometry takes the absolute value of the scale, so a mirrored
 * object keeps positive sizes.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

CABINDRILL_COMPONENT(BoxCollider);
CABINDRILL_COMPONENT(SphereCollider);
CABINDRILL_COMPONENT(CapsuleCollider);

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

Collider::~Collider() {
    // Only when the world is torn down without switching components off first.
    if (physics_) physics_->Forget(*this);
}

void Collider::OnEnable() { world().Service<PhysicsWorld>().Register(*this); }

void Collider::OnDisable() {
    if (physics_) physics_->Unregister(*this);
}

// Without an entry there is nothing to mark.
void Collider::FieldSet() {
    if (entry_) entry_->scene->Mark(*entry_);
}

int Collider::layer() const { return gameObject().layer(); }

// A Rigidbody with no entry_ is passed over and the search goes on upwards, so a parent's body can
// take its place.
Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = &transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->entry_) return rb;
    return nullptr;
}

ColliderGeometry BoxCollider::Geometry(Vector3 lossyScale) const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    // Size (1, 2, 1) at scale (2, 1, -3) gives half extents (1, 1, 1.5).
    g.halfExtents = Abs(Vector3::Scale(size, lossyScale)) * 0.5f;
    return g;
}

ColliderGeometry SphereCollider::Geometry(Vector3 lossyScale) const {
    Vector3 s = Abs(lossyScale);
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    // A sphere cannot become an ellipsoid, so the largest scale counts: radius 0.5 at scale (1, 3,
    // 2) gives 1.5.
    g.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
    return g;
}

ColliderGeometry CapsuleCollider::Geometry(Vector3 lossyScale) const {
    int axis = direction;
    if (axis < 0 || axis > 2) {
        // Only the local axis is corrected; the field keeps its bad value, and the flag stops a
        // repeated report on later calls.
        if (!badDirectionReported_)
            Debug::LogError("CapsuleCollider on '" + gameObject().name() + "': direction " +
                            std::to_string(direction) + " is not 0, 1 or 2 (x, y, z); using 1");
        badDirectionReported_ = true;
        axis = 1;
    }
    Vector3 s = Abs(lossyScale);
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.axis = axis;
    g.radius = std::fabs(radius) * across;
    // Height 2 and radius 0.5 at scale (1, 2, 1) along y give radius 0.5 and half height 2 * 2 *
    // 0.5 - 0.5 = 1.5. A height below twice the radius is clamped to 0, which leaves a sphere.
    g.halfHeight = std::max(0.0f, std::fabs(height) * s[axis] * 0.5f - g.radius);
    return g;
}

void FieldCodec<PhysicMaterial>::Read(const Json& j, PhysicMaterial& out, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected a material {\"dynamicFriction\": x, \"staticFriction\": y}");
    // A bad entry is reported and leaves its field as it was, while the loop goes on to the other
    // keys.
    for (auto& [key, value] : j.items()) {
        float* field = key == "dynamicFriction" ? &out.dynamicFriction
                       : key == "staticFriction" ? &out.staticFriction
                                                 : nullptr;
        if (!field) ctx.Error("unknown material field '" + key + "'");
        else if (!value.is_number()) ctx.Error("material field '" + key + "' is not a number");
        else *field = value.get<float>();
    }
}

}  // namespace engine
