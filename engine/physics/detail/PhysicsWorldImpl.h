#pragma once
// Internal to the physics layer: what PhysicsWorld hides from its callers.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine {

struct PhysicsWorld::Impl {
    physics_detail::PhysicsScene scene;
    physics_detail::ContactTracker tracker;
};

}  // namespace engine
