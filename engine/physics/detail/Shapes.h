#pragma once
// Internal to the physics layer: conversions between our maths and Bullet's, and the
// exact shape tests that Bullet's margins would blur.
#include <memory>

#include <btBulletCollisionCommon.h>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine::physics_detail {

struct Pose {
    Vector3 position;
    Quaternion rotation;
    bool operator==(const Pose&) const = default;
};

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

std::unique_ptr<btConvexShape> MakeShape(const ColliderGeometry& g);

// A shape's bounds at `t`: for the scene's boxes and capsules (plain Bullet ones, whose
// bounds no subclass redefines), Bullet's own formulas taken inline, spared the call through
// the library.
inline void ShapeBounds(const btCollisionShape& shape, const btTransform& t, btVector3& lo, btVector3& hi) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            btTransformAabb(box.getHalfExtentsWithoutMargin(), box.getMarginNV(), t, lo, hi);
            return;
        }
        case CAPSULE_SHAPE_PROXYTYPE:
            static_cast<const btCapsuleShape&>(shape).btCapsuleShape::getAabb(t, lo, hi);
            return;
        default:
            shape.getAabb(t, lo, hi);
    }
}
std::unique_ptr<btBoxShape> MakeBox(Vector3 halfExtents);

// The point of the solid shape nearest p, in the shape's own frame (p itself when inside).
btVector3 NearestLocal(const ColliderGeometry& g, const btVector3& local);
inline btVector3 ClosestPoint(const ColliderGeometry& g, const btTransform& pose, const btVector3& p) {
    return pose * NearestLocal(g, pose.invXform(p));
}
inline bool Contains(const ColliderGeometry& g, const btTransform& pose, const btVector3& p) {
    btVector3 local = pose.invXform(p);
    return NearestLocal(g, local) == local;
}

}  // namespace engine::physics_detail
