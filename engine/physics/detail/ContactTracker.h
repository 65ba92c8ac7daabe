#pragma once
// Internal to the physics layer: which collider pairs overlap or touch, step after step,
// and the notifications their changes send.
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine::physics_detail {

class ContactTracker {
public:
    // The trigger exit a collider leaving sends: taken before its entry goes, sent after.
    struct Exit {
        Handle<Collider> a, b;
        Handle<GameObject> bodyA, bodyB;  // rigid-body objects other than the colliders' own
    };

    // Reads the overlaps Bullet found in the step just run and notifies what changed.
    void Update(PhysicsScene& scene);
    // Ends every pair of a collider; trigger pairs come back as exits to send.
    std::vector<Exit> Forget(const ColliderEntry& e);
    static void Send(const std::vector<Exit>& exits);

    std::size_t activeCount() const { return active_.size(); }

private:
    using Key = std::tuple<std::uint64_t, std::uint64_t, bool>;
    struct Pair {
        ColliderEntry* a;  // the lower serial
        ColliderEntry* b;
        bool trigger;
        const btPersistentManifold* manifold;  // this step's, for new pairs only
        Key key() const { return {a->serial, b->serial, trigger}; }
    };
    struct Contact {
        Pair pair;
        Collision forA, forB;
    };

    void Collect(PhysicsScene& scene);
    void Merge(const PhysicsScene& scene);
    void Dispatch();
    bool StillActive(const Pair& p) const;
    static Collision Describe(const PhysicsScene& scene, const Pair& p, bool forA);

    std::vector<Pair> active_;  // sorted by key; entries outlive their pairs
    std::vector<Pair> found_, merged_, enters_, stays_;
    std::vector<Contact> contacts_;
    std::vector<Exit> exits_;
    std::uint64_t forgets_ = 0;  // pairs ended by a collider leaving
};

}  // namespace engine::physics_detail
