#pragma once
// Internal to the physics layer: a ray against one sphere or capsule, worked out exactly
// wherever that settles what Bullet's own ray test answers.
//
// Bullet casts a ray at a convex shape by conservative advancement and stops once it is
// within a centimetre of the surface (its margin included: a sphere's or capsule's margin is
// its radius). It therefore reports some rays that only pass close as hits (of 10 million
// random rays at spheres and capsules, none farther off than 2.3 cm), and its distances and
// normals may be off by centimetres at a slant. Advancing, it never steps past the surface:
// a ray that enters the shape is a hit, unless it starts within that centimetre (Bullet may
// then stop before its first step and report nothing). Its answers cannot be reproduced without
// running it; but most rays pass well clear of, or into, what they are tested against, and
// for those the answer is certain at a fraction of the cost. Boxes are left to Bullet: on
// their flat faces its cast can end early and report a hit centimetres off the box.
#include <btBulletCollisionCommon.h>

namespace engine::physics_detail {

struct RayVerdict {
    enum class Kind { Miss, Hit, Unsure };
    Kind kind = Kind::Unsure;
    // Hit: the fraction of the ray where it enters the surface and the surface's normal
    // there, in world space (what Bullet reports, to within its tolerance).
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
    // Hit: how far every point of the shape may move, the ray held, before the answer could
    // change (what is kept against rounding already taken off; 0 when none is left).
    btScalar leeway = 0;
};

// A miss passes this far clear of the surface; a hit goes this deep into the shape and
// starts this far out.
inline constexpr btScalar kRayMissClearance = 0.05f;
inline constexpr btScalar kRayHitDepth = 0.001f;
inline constexpr btScalar kRayHitStart = 0.025f;
// Of a hit's leeway, what is kept against the rounding of the shape's frame (in float).
inline constexpr double kRayRounding = 0.001;

// The ray from `from` to `to` at a shape in the pose, counting hits before the fraction
// `reach` only. Miss: Bullet's rayTestSingle reports none there; Hit: it reports one.
// Unsure: rays that graze the surface or start on or in it, and shapes of other kinds.
// Without `entry`, for a caller that asks only whether there is a hit, a Hit carries no
// fraction or normal: a ray that goes a millimetre deep enters, and where is not worked out.
RayVerdict JudgeRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                    const btVector3& to, btScalar reach, bool entry = true);

}  // namespace engine::physics_detail
