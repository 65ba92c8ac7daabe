#pragma once
// Internal to the physics layer: whether two collider shapes overlap (touching counts), to
// the shapes' exact surfaces. Triggers need only this yes or no, which costs far less than
// the contact points Bullet works out for bodies that push each other.
#include <btBulletCollisionCommon.h>

#include "engine/physics/Collider.h"

namespace engine::physics_detail {

bool Overlap(const ColliderGeometry& a, const btTransform& poseA, const ColliderGeometry& b,
             const btTransform& poseB);

}  // namespace engine::physics_detail
