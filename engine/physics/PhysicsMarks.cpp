// Whether a marked collider, or anything on marked layers, has changed since.
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

// A collider that leaves the world and comes back gets a new entry, changed after any mark
// made before; one placed only for the query that marked it changes with the next step.
bool PhysicsWorld::StillSince(const ColliderMark& mark) const {
    const Collider* c = mark.collider.get();
    return c && c->entry_ && physics_detail::PhysicsScene::StillSince(*c->entry_, mark.sync);
}

// What a query would place first counts as a change after the mark.
PhysicsWorld::LayersMark PhysicsWorld::MarkLayers(std::uint32_t layerMask) const {
    impl_->scene.PlacePending();
    return {layerMask, impl_->scene.syncs()};
}

bool PhysicsWorld::StillSince(const LayersMark& mark) const {
    impl_->scene.PlacePending();
    return mark.sync != ~std::uint64_t(0) && impl_->scene.LayersStillSince(mark.layers, mark.sync);
}

}  // namespace engine
