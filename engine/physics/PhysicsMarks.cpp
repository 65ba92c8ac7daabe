// Whether a marked collider, or anything on marked layers, has changed since.
#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

// A collider that leaves the world and comes back gets a new entry, changed after any mark
// made before; one placed only for the query that marked it changes with the next step.
bool PhysicsWorld::StillSince(const ColliderMark& mark) const {
    const Collider* c = mark.collider.get();
    return c && c->entry_ && physics_detail::PhysicsScene::StillSince(*c->entry_, mark.sync);
}

// Every point of a sphere's or capsule's core moves no farther than the farther of its ends.
// One that left the world and came back has another serial; one that moves with a dynamic
// body has no pose of its own for the mark. What the ray would place first, it places: the
// order of placing shows in Bullet's lists.
bool PhysicsWorld::RayStillMeets(const ColliderMark& mark, std::uint32_t layerMask) const {
    using physics_detail::PhysicsScene;
    if (!(mark.leeway > 0)) return false;
    impl_->scene.PlacePending();
    const Collider* c = mark.collider.get();
    const physics_detail::ColliderEntry* e = c ? c->entry_ : nullptr;
    if (!e || !e->object || e->serial != mark.serial || e->reshapedAt > mark.sync ||
        (e->attached && e->attached->dynamic) || !(PhysicsScene::LayerBit(e->state.layer) & layerMask))
        return false;
    Vector3 now[2];
    PhysicsScene::CoreOf(*e, now);
    return std::max((now[0] - mark.core[0]).magnitude(), (now[1] - mark.core[1]).magnitude()) < mark.leeway;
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
