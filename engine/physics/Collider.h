#pragma once
#include "engine/core/Component.h"
#include "engine/core/MarkedField.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderEntry;
}

// Surface friction of a collider (0 = ice). The solver uses one coefficient per contact:
// the mean of the two colliders' dynamic friction; the static value is kept for code that
// reads it back.
struct PhysicMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    bool operator==(const PhysicMaterial&) const = default;
};

// A collider's shape in world units, after the object's scale.
struct ColliderGeometry {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 halfExtents;   // box
    float radius = 0;      // sphere, capsule
    float halfHeight = 0;  // capsule: half the distance between the centres of its caps
    int axis = 1;          // capsule: 0 x, 1 y, 2 z of the object
    bool operator==(const ColliderGeometry&) const = default;
};

// Base of the box, sphere and capsule colliders: a shape on its object's layer.
//
// - Fields may be changed at any time (each set whole); the physics step reads those of the
//   colliders set or moved since (with the object's transform and layer) at the start of
//   every frame, so a collider moved, scaled or
//   switched to a trigger by code takes effect in the next step. Queries see the world as
//   of that step (PhysicsWorld::SyncTransforms brings it up to date at once).
// - A collider without a Rigidbody on its object or an ancestor is static. Trigger
//   notifications need a Rigidbody (kinematic or not) on at least one side; collision
//   notifications need two solid colliders, one of them on a dynamic body.
// - Notifications go to every component of the collider's object (and of its rigid body's
//   object when that is an ancestor), switched on or not.
// - Switching the collider off, deactivating its object or destroying it removes it at
//   once and sends the trigger exits of its overlaps straight away.
class Collider : public Component {
public:
    // Set through these, the physics step hears of it and looks at the collider again; one
    // left alone is not looked at.
    template <class T>
    using Field = MarkedField<T, Collider>;

    ~Collider() override;

    Field<bool> isTrigger{*this, false};
    Field<Vector3> center{*this, {}};  // in the object's local space
    Field<PhysicMaterial> material{*this, {}};

    int layer() const;
    // The Rigidbody this collider moves with: the nearest enabled one on its object or above.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderGeometry Geometry(Vector3 lossyScale) const = 0;

    // The fields its shape is made from, whatever the kind (the others left at zero): the
    // physics step tells a collider that kept its shape by these, without working it out.
    struct ShapeFields {
        Vector3 size;
        float radius = 0, height = 0;
        int direction = 0;
        bool operator==(const ShapeFields&) const = default;
    };
    ShapeFields shapeFields() const;
    // shapeFields() == f, reading only the fields of its kind.
    bool HasShapeFields(const ShapeFields& f) const;

    template <class F>
    static void Reflect(F& f) {
        f("isTrigger", &Collider::isTrigger);
        f("center", &Collider::center);
        f("material", &Collider::material);
    }

protected:
    explicit Collider(ColliderGeometry::Kind kind) : kind_(kind) {}
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    template <class, class>
    friend class MarkedField;
    void FieldSet();
    PhysicsWorld* physics_ = nullptr;
    physics_detail::ColliderEntry* entry_ = nullptr;
    ColliderGeometry::Kind kind_;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderGeometry::Kind::Box) {}
    Field<Vector3> size{*this, {1, 1, 1}};

    ColliderGeometry Geometry(Vector3 lossyScale) const override;

    template <class F>
    static void Reflect(F& f) {
        Collider::Reflect(f);
        f("size", &BoxCollider::size);
    }
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderGeometry::Kind::Sphere) {}
    Field<float> radius{*this, 0.5f};

    ColliderGeometry Geometry(Vector3 lossyScale) const override;

    template <class F>
    static void Reflect(F& f) {
        Collider::Reflect(f);
        f("radius", &SphereCollider::radius);
    }
};

// Upright by default: height is the full length, caps included, along `direction`
// (0 x, 1 y, 2 z; another value counts as y and is reported once).
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderGeometry::Kind::Capsule) {}
    Field<float> radius{*this, 0.5f};
    Field<float> height{*this, 2.0f};
    Field<int> direction{*this, 1};

    ColliderGeometry Geometry(Vector3 lossyScale) const override;

    template <class F>
    static void Reflect(F& f) {
        Collider::Reflect(f);
        f("radius", &CapsuleCollider::radius);
        f("height", &CapsuleCollider::height);
        f("direction", &CapsuleCollider::direction);
    }

private:
    mutable bool badDirectionReported_ = false;
};

// By kind rather than through a virtual call: the step asks it of every collider each frame.
inline Collider::ShapeFields Collider::shapeFields() const {
    ShapeFields f;
    switch (kind_) {
        case ColliderGeometry::Kind::Box: f.size = static_cast<const BoxCollider&>(*this).size; break;
        case ColliderGeometry::Kind::Sphere: f.radius = static_cast<const SphereCollider&>(*this).radius; break;
        case ColliderGeometry::Kind::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*this);
            f.radius = c.radius;
            f.height = c.height;
            f.direction = c.direction;
            break;
        }
    }
    return f;
}

inline bool Collider::HasShapeFields(const ShapeFields& f) const {
    switch (kind_) {
        case ColliderGeometry::Kind::Box: return static_cast<const BoxCollider&>(*this).size == f.size;
        case ColliderGeometry::Kind::Sphere: return static_cast<const SphereCollider&>(*this).radius == f.radius;
        case ColliderGeometry::Kind::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*this);
            return c.radius == f.radius && c.height == f.height && c.direction == f.direction;
        }
    }
    return false;
}

// {"dynamicFriction": 0.2, "staticFriction": 0.2}; a missing key keeps its default.
template <>
struct FieldCodec<PhysicMaterial> {
    static void Read(const Json& j, PhysicMaterial& out, LoadContext& ctx);
    static Json Write(const PhysicMaterial& m) {
        return Json{{"dynamicFriction", m.dynamicFriction}, {"staticFriction", m.staticFriction}};
    }
    static void Copy(const PhysicMaterial& src, PhysicMaterial& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
