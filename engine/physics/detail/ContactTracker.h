#pragma once
// Internal to the physics layer: which collider pairs overlap or touch, step after step,
// and the notifications their changes send.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/detail/PairIndex.h"
#include "engine/physics/detail/PhysicsScene.h"

namespace engine::physics_detail {

// Grows without zeroing: each step writes its lists over the whole length it asks for, and
// the zeroing of a list sized to every broadphase pair, then cut back, came every step.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using Places = std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>>;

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
        Key key;
        ColliderEntry* a;  // the lower serial
        ColliderEntry* b;
        const btPersistentManifold* manifold;  // a contact's, this step only
        bool trigger() const { return key & 1; }
    };
    struct Contact {
        Pair pair;
        Collision forA, forB;
    };

    // Walks the broadphase's pairs and lists this step's pairs in the order found (which is
    // repeatable): a pair whose record holds its answer is listed without a look at anything
    // else, the others are matched with the active pairs by key.
    void CollectTriggers(PhysicsScene& scene);
    void CollectContacts(PhysicsScene& scene);
    // The pairs that ended, and the new ones into the index.
    void Merge();
    void Dispatch();
    void Restay(std::uint32_t from);
    void Reindex();
    struct Record;
    // A slot for a new pair, owned by a record or by none.
    std::uint32_t Open(Key key, ColliderEntry* a, ColliderEntry* b, Record* owner);
    // A trigger pair found: its slot if active (now owned by `owner`), a new one if its hearers
    // have started (`opened`), else none.
    std::uint32_t Admit(Key key, ColliderEntry* lo, ColliderEntry* hi, Record* owner, bool& opened);
    // The tests of two colliders of a pair looked at afresh; a trigger pair found goes to `found`.
    static void Consider(const PhysicsScene& scene, std::uint64_t& memo, ColliderEntry& a, ColliderEntry& b,
                         std::uint64_t sync, std::vector<Pair>& found);
    void Drop(std::uint32_t slot);
    bool StillActive(Key key) const { return index_.Find(key) != PairIndex::kNone; }
    // This step's pairs, as Dispatch sends them: slots, which keep their pairs to the end of
    // the step even when dropped.
    const Places& sent() const { return handedOver_ ? active_ : order_; }
    const Pair& SentAt(std::uint32_t place) const { return pairOf_[sent()[place]]; }
    // What the tracker keeps of a broadphase pair, which the pair's spare field points at
    // (Bullet zeroes it when the pair appears and copies it when the pair moves in its array).
    // The fields a walk reads of most pairs lead, in one cache line.
    struct alignas(64) Record {
        // A pair of two lone colliders that stand still unless moved by code, in the
        // broadphase's order: their change stamps; null for any other pair, which is looked at
        // afresh every step (its exact test spared by the leeway below while each side is one
        // collider). Below, x and y are their colliders.
        const ChangeStamp* xs = nullptr;
        const ChangeStamp* ys = nullptr;
        // While neither collider changed after this sync, and the hearers' count and the layer
        // matrix hold, every test below answers as it did, and the pair is as the last walk
        // left it: active in the slot `act`, or not. 0: to be looked at (new, waiting for its
        // hearers' start steps, or its slot dropped).
        std::uint64_t stable = 0;
        // As of the sync `at`, which neither collider has changed since: the layers they are
        // on, and whether the pair passes every test but the layer matrix and the exact one.
        std::uint64_t at = 0;
        // The last exact test: the sync it was taken at, plus one, and its answer in the low bit.
        std::uint64_t memo = 0;
        // As of the world's count of stay hearers `heardAt` less one, `quiet`: whether neither
        // side has a component that hears stays. Which bodies carry the two colliders holds
        // while the record does (another body means new Bullet objects, so a new broadphase pair).
        std::uint64_t heardAt = 0;
        std::uint32_t act = PairIndex::kNone;
        int layerX = 0, layerY = 0;
        bool quiet = false;
        bool candidate = false;
        bool yFirst = false;  // y has the lower serial
        std::uint32_t seen = 0;  // a walk that met it, as of the last Reclaim; 0 for a free record
        Key key = 0;             // of their trigger pair
        // Where the two (or the sides' colliders, in the broadphase's order) stood at the last
        // exact test (taken at the sync `testedAt`), and how far
        // their points may move from there, both together, with its answer holding: none
        // while not above 0. A crowd shuffling along the aisles stays deep inside, or well
        // clear of, most of the triggers it passes.
        btTransform fromX = btTransform::getIdentity(), fromY = btTransform::getIdentity();
        float leeway = 0;
        std::uint64_t testedAt = 0;
    };
    // Whether no component of a collider's object, nor of its body's, hears stays.
    static bool Unheard(ColliderEntry& e);
    // A new pair's record, which it points at.
    Record* NewRecord(btBroadphasePair& pair);
    static void Reread(Record& r, const btBroadphasePair& pair, std::uint64_t sync);
    // The exact test of a record's pair, its answer remembered with its leeway and the poses
    // that holds from.
    static bool Measure(Record& r, const ColliderEntry& x, const btTransform& px, const ColliderEntry& y,
                        const btTransform& py, std::uint64_t sync);
    // Whether the record's last exact test still answers for the pair, by how far its sides
    // may have moved since.
    static bool Holds(const Record& r, const ColliderEntry& x, const ColliderEntry& y);
    // Holds, for a pair of any other record whose sides are one collider each, at these poses.
    static bool HoldsMoving(const Record& r, const ColliderEntry& a, const btTransform& pa, const ColliderEntry& b,
                            const btTransform& pb);
    // The one collider of a Bullet object, if it has one only.
    static ColliderEntry* Sole(const btCollisionObject* o);
    // Whether the pair of a record of no still pair, its sides one collider each, gives a trigger pair.
    static bool MovingPair(const PhysicsScene& scene, Record& r, const ColliderEntry& a, const ColliderEntry& b,
                           std::uint64_t sync);
    void Reclaim(std::uint32_t walked, btBroadphasePair* pairs, const std::vector<std::uint64_t>& triggers);
    static bool Touching(const PhysicsScene& scene, std::uint64_t& memo, const ColliderEntry& a,
                         const ColliderEntry& b, std::uint64_t sync);
    // The exact test, its answer remembered.
    static bool Retest(const PhysicsScene& scene, std::uint64_t& memo, const ColliderEntry& a,
                       const ColliderEntry& b, std::uint64_t sync);
    static Collision Describe(const PhysicsScene& scene, const Pair& p, bool forA);

    std::deque<Record> records_;  // which stay in place as more come
    std::vector<Record*> freeRecords_;
    std::uint32_t walks_ = 0;
    // What the last walk saw of the hearers' count and of the layer matrix's changes.
    std::uint64_t heardWalked_ = 0, rowsWalked_ = 0;
    // The active pairs by slot: a pair keeps its slot while it stays. Entries outlive their pairs.
    std::vector<Pair> pairOf_;
    std::vector<std::uint64_t> seenAt_;   // the last update that found the pair
    std::vector<Record*> ownerOf_;  // the record whose `act` it is, if any
    std::vector<std::uint32_t> freeSlots_;
    // Every active pair's key to its slot.
    PairIndex index_;
    // The slots of this step's pairs in the order found, each once; last step's until Merge.
    Places active_;
    Places order_;  // the list being found, then a copy Dispatch keeps
    std::uint64_t updates_ = 0;
    // Of the list being found: its length, its stays and the quiet ones.
    std::uint32_t listed_ = 0, staying_ = 0, quiet_ = 0;
    // Of the list being found, its trigger pairs (which lead it); of active_, those leading it.
    std::uint32_t listedTriggers_ = 0, triggerPairs_ = 0;
    std::vector<Pair> contactsFound_;
    std::vector<Pair> loose_;  // a broadphase pair's trigger pairs, of a body's colliders
    std::vector<std::uint32_t> enters_;
    Places stays_;  // places in sent(), which holds still while they are sent
    // The world's counts, and its count of stay hearers as the pairs were found: quiet
    // pairs are left out of stays_ while it holds.
    const World::Changes* changes_ = nullptr;
    std::uint64_t heardAt_ = 0;
    std::size_t quietStays_ = 0;
    bool handedOver_ = false;           // this step's list is active_ itself
    std::vector<std::uint32_t> fresh_;  // slots of new pairs, for the index
    std::vector<Contact> contacts_;
    std::vector<Exit> exits_;
    std::uint64_t forgets_ = 0;  // pairs ended by a collider leaving
};

}  // namespace engine::physics_detail
