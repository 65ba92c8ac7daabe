#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class Rigidbody;

struct ContactPoint {
    Vector3 point;       // world space, midway between the two surfaces
    Vector3 normal;      // from the other collider towards this one
    float separation = 0;  // negative while the two overlap
};

// What OnCollisionEnter receives: the other side of a new contact.
struct Collision {
    Handle<Collider> collider;      // the other collider
    Handle<GameObject> gameObject;  // its object
    Handle<Rigidbody> rigidbody;    // its rigid body, null for a static collider
    Vector3 relativeVelocity;       // the other's velocity minus this one's
    std::vector<ContactPoint> contacts;
};

// One result of a ray or sphere cast.
struct RaycastHit {
    Handle<Collider> collider;
    Handle<GameObject> gameObject;
    Handle<Rigidbody> rigidbody;
    Vector3 point;   // where the ray (or the swept sphere) touches the collider
    Vector3 normal;  // surface normal there
    float distance = 0;
    bool isTrigger = false;
    int layer = 0;
};

}  // namespace engine
