#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyEntry;
class PhysicsScene;
}

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Makes the colliders of its object and of its children move as one body.
//
// - Kinematic: the body goes where code (or animation) puts its transform; it pushes dynamic
//   bodies but nothing pushes it.
// - Dynamic: the step moves it (gravity, contacts) and writes its pose back to the
//   transform; setting the transform by code teleports it, keeping its velocity. Its shape
//   is made of the solid colliders on its object and its children; its trigger colliders
//   follow it. It turns about its object's origin.
// - Switched off (or its object inactive), it is as if absent: its colliders are static.
//
// The fields are read at the start of every step. One step runs per frame, so poses are
// always current; `interpolation` is kept for scene files and the code that sets it.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    bool isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;
    float mass = 1.0f;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    // World-space velocity of a dynamic body (m/s); a kinematic body keeps what was set.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);


    template <class F>
    static void Reflect(F& f) {
        f("isKinematic", &Rigidbody::isKinematic);
        f("useGravity", &Rigidbody::useGravity);
        f("freezeRotation", &Rigidbody::freezeRotation);
        f("mass", &Rigidbody::mass);
        f("interpolation", &Rigidbody::interpolation);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class physics_detail::PhysicsScene;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::BodyEntry* entry_ = nullptr;
    Vector3 velocity_;
};

}  // namespace engine
