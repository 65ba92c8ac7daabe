/*
 * Builds Bullet collision shapes from collider geometry, and finds nearest points on the same
 * geometry with plain arithmetic that no margin enters. The two halves share no state: the shapes
 * are built from sizes raised to a small minimum, while the nearest-point test takes the sizes as
 * given.
 */
#include "engine/physics/detail/Shapes.h"

#include <algorithm>

namespace engine::physics_detail {

namespace {
// Bullet rounds a box's edges by its margin; keep that small against the box itself.
constexpr float kBoxMargin = 0.04f;
constexpr float kMinExtent = 1e-3f;
}  // namespace

std::unique_ptr<btBoxShape> MakeBox(Vector3 h) {
    btVector3 he(std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent));
    auto box = std::make_unique<btBoxShape>(he);
    // A smallest half extent of 0.1 gives a margin of 0.02; from 0.2 upwards the cap of 0.04
    // applies.
    box->setMargin(std::min(kBoxMargin, 0.2f * std::min({he.x(), he.y(), he.z()})));
    return box;
}

std::unique_ptr<btConvexShape> MakeShape(const ColliderGeometry& g) {
    using Kind = ColliderGeometry::Kind;
    switch (g.kind) {
        case Kind::Box: return MakeBox(g.halfExtents);
        case Kind::Sphere: return std::make_unique<btSphereShape>(std::max(g.radius, kMinExtent));
        case Kind::Capsule: {
            // Bullet takes the distance between the cap centres, hence twice the half height; the
            // caps add r at each end.
            float r = std::max(g.radius, kMinExtent), h = 2.0f * g.halfHeight;
            if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
    }
    return nullptr;
}

btVector3 NearestLocal(const ColliderGeometry& g, const btVector3& local) {
    using Kind = ColliderGeometry::Kind;
    btVector3 nearest = local;
    switch (g.kind) {
        case Kind::Box:
            for (int i = 0; i < 3; ++i) {
                float h = g.halfExtents[i];
                nearest[i] = std::clamp(local[i], -h, h);
            }
            break;
        case Kind::Sphere:
        case Kind::Capsule: {
            btVector3 core(0, 0, 0);  // nearest point of the capsule's axis segment
            if (g.kind == Kind::Capsule) core[g.axis] = std::clamp(local[g.axis], -g.halfHeight, g.halfHeight);
            btVector3 d = local - core;
            float len = d.length();
            // With radius 1 and a point 4 from the core, d is scaled by 0.25. A point inside comes
            // back unchanged to the bit, which Contains relies on when it compares with ==.
            if (len > g.radius) nearest = core + d * (g.radius / len);
            break;
        }
    }
    return nearest;
}

}  // namespace engine::physics_detail
