#pragma once
// Internal to the physics layer: which collider pairs overlap or touch, step after step,
// and the notifications their changes send.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/detail/PairIndex.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine::physics_detail {

class ContactTracker {
public:
    // The trigger exit a collider leaving sends: taken before its entry goes, sent after.
    struct Exit {
        Handle<Collider> a, b;
        Handle<GameObject> bodyA, bodyB;  // rigid-body objects other than the colliders' own
    };

    // Finds the pairs of the step just run (triggers: exact tests of the broadphase's pairs;
    // contacts: Bullet's) and notifies what changed. The world's counts outlive the tracker.
    void Update(PhysicsScene& scene, const World::Changes& changes);
    // Ends every pair of a collider; trigger pairs come back as exits to send.
    std::vector<Exit> Forget(const ColliderEntry& e);
    static void Send(const std::vector<Exit>& exits);

private:
    // The serials of the two colliders, the lower first, and the kind (a trigger pair and a
    // contact of the same colliders are two pairs).
    using Key = PairIndex::Key;
    static Key KeyOf(std::uint64_t lo, std::uint64_t hi, bool trigger) {
        return (Key(lo) << 65) | (Key(hi) << 1) | Key(trigger);
    }
    struct Pair {
        Pair() {}  // unset: the lists are resized ahead and written before they are read
        Pair(Key k, ColliderEntry* x, ColliderEntry* y, const btPersistentManifold* m, std::uint32_t s,
             bool q = false)
            : key(k), a(x), b(y), manifold(m), slot(s), quiet(q) {}
        Key key;
        ColliderEntry* a;  // the lower serial
        ColliderEntry* b;
        const btPersistentManifold* manifold;  // a contact's, this step only
        std::uint32_t slot;                    // an active pair's, in the index
        // A trigger pair whose sides had no component hearing stays when it was found.
        bool quiet;
        bool trigger() const { return key & 1; }
    };
    void Found(ColliderEntry* x, ColliderEntry* y, bool trigger, const btPersistentManifold* m) {
        if (x->serial > y->serial) std::swap(x, y);
        found_.push_back({KeyOf(x->serial, y->serial, trigger), x, y, m, PairIndex::kNone});
    }
    struct Contact {
        Pair pair;
        Collision forA, forB;
    };

    void Collect(PhysicsScene& scene);
    void CollectTriggers(PhysicsScene& scene);
    void CollectContacts(PhysicsScene& scene);
    void Merge(const PhysicsScene& scene);
    void Dispatch();
    void Restay(std::uint32_t from);
    void Reindex();
    void Drop(const Pair& p);
    bool StillActive(Key key) const { return index_.Find(key) != PairIndex::kNone; }
    // This step's pairs, as Dispatch sends them.
    const std::vector<Pair>& sent() const { return handedOver_ ? active_ : found_; }
    // What the tracker keeps of a broadphase pair, found through the pair's spare field
    // (Bullet zeroes it when the pair appears and copies it when the pair moves in its array).
    struct Record {
        // A pair of two lone colliders that stand still unless moved by code, in the
        // broadphase's order; null for any other pair, which is looked at afresh every step.
        ColliderEntry* x = nullptr;
        ColliderEntry* y = nullptr;
        Key key = 0;  // of their trigger pair
        // As of the sync `at`, which neither collider has changed since: the layers they are
        // on, and whether the pair passes every test but the layer matrix and the exact one.
        std::uint64_t at = 0;
        int layerX = 0, layerY = 0;
        bool candidate = false;
        bool yFirst = false;  // y has the lower serial
        std::uint32_t seen = 0;  // the last walk that met it; 0 for a free record
        // The last exact test: the sync it was taken at, plus one, and its answer in the low bit.
        std::uint64_t memo = 0;
        // As of the world's count of stay hearers `heardAt` less one: whether neither side
        // has a component that hears stays. Which bodies carry the two colliders holds while the
        // record does (another body means new Bullet objects, so a new broadphase pair).
        std::uint64_t heardAt = 0;
        bool quiet = false;
    };
    // Whether no component of a collider's object, nor of its body's, hears stays.
    static bool Unheard(ColliderEntry& e);
    // A new pair's record, whose number, plus one, it keeps.
    std::uint32_t NewRecord(btBroadphasePair& pair);
    static void Reread(Record& r, const btBroadphasePair& pair, std::uint64_t sync);
    void Reclaim(std::uint32_t walked);
    static bool Touching(const PhysicsScene& scene, std::uint64_t& memo, const ColliderEntry& a,
                         const ColliderEntry& b, std::uint64_t sync);
    // The exact test, its answer remembered.
    static bool Retest(const PhysicsScene& scene, std::uint64_t& memo, const ColliderEntry& a,
                       const ColliderEntry& b, std::uint64_t sync);
    static Collision Describe(const PhysicsScene& scene, const Pair& p, bool forA);

    std::vector<Record> records_;  // by the number a pair keeps, less one
    std::vector<std::uint32_t> freeRecords_;
    std::uint32_t walks_ = 0;
    // This step's pairs in the order found (which is repeatable), each once; entries outlive
    // their pairs.
    std::vector<Pair> active_;
    // Every active pair's key to its slot: a pair keeps its slot while it stays, so the index
    // changes only with the pairs that come and go, however the others shift in active_.
    PairIndex index_;
    std::vector<std::uint32_t> placeOf_;    // by slot: the place in active_
    std::vector<std::uint64_t> seenAt_;     // by slot: the last update that found the pair
    std::vector<std::uint32_t> freeSlots_;
    // Spans of last step's active_ that Merge's walk went past without finding there.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> passed_;
    std::uint64_t updates_ = 0;
    std::vector<Pair> found_;
    std::vector<std::uint32_t> waiting_;  // into found_: new pairs whose hearers have not started
    std::vector<std::uint32_t> enters_, stays_;  // into sent(), which holds still while they are sent
    // The world's counts, and its count of stay hearers as the pairs were found: quiet
    // pairs are left out of stays_ while it holds.
    const World::Changes* changes_ = nullptr;
    std::uint64_t heardAt_ = 0;
    std::size_t quietStays_ = 0;
    bool handedOver_ = false;                    // this step's pairs went whole to active_
    std::vector<std::uint32_t> fresh_;           // into found_: new pairs that become active
    std::vector<Contact> contacts_;
    std::vector<Exit> exits_;
    std::uint64_t forgets_ = 0;  // pairs ended by a collider leaving
};

}  // namespace engine::physics_detail
