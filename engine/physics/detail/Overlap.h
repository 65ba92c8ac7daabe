#pragma once
// Internal to the physics layer: whether two collider shapes overlap (touching counts), to
// the shapes' exact surfaces. Triggers need only this yes or no, which costs far less than
// the contact points Bullet works out for bodies that push each other.
#include <btBulletCollisionCommon.h>

#include "engine/physics/Collider.h"

namespace engine::physics_detail {

bool Overlap(const ColliderGeometry& a, const btTransform& poseA, const ColliderGeometry& b,
             const btTransform& poseB);
// Overlap's answer, and how far the points of the two (a box's, a capsule's core segment:
// its radius turns with it) may move, both together, before it could be another: a bound
// from below, 0 or less where none is found (two boxes, a capsule touching only along its
// middle), to be taken less a margin for rounding.
bool Overlap(const ColliderGeometry& a, const btTransform& poseA, const ColliderGeometry& b,
             const btTransform& poseB, float& leeway);

}  // namespace engine::physics_detail
