// Whether a marked collider has changed since.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

// A collider that leaves the world and comes back gets a new entry, changed after any mark
// made before; one placed only for the query that marked it changes with the next step.
bool PhysicsWorld::StillSince(const ColliderMark& mark) const {
    const Collider* c = mark.collider.get();
    return c && c->entry_ && physics_detail::PhysicsScene::StillSince(*c->entry_, mark.sync);
}

}  // namespace engine
