#pragma once
// Internal to the physics layer: Bullet's broadphase plus, for rays with a layer mask, a
// tree per layer of the single colliders on it and one of the dynamic bodies (whose
// children may be on any layer). A ray at the people then never walks the thousands of
// seat and cabin colliders.
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include "engine/core/Layers.h"

namespace engine::physics_detail {

// Bullet's pair cache, which also keeps, slot by slot of its pair array, whether a dynamic
// body is on a side of the pair and whether on both. Of a crowd's thousands of pairs, mostly
// triggers', the step's contacts and islands look at those few alone, in the array's order.
// It keeps too whether a trigger is on a side, which the trigger pairs' walk looks at alone.
class BodyPairCache : public btHashedOverlappingPairCache {
public:
    // The user index of a body's Bullet object.
    explicit BodyPairCache(int bodyTag);
    BodyPairCache(const BodyPairCache&) = delete;
    BodyPairCache& operator=(const BodyPairCache&) = delete;

    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1, btDispatcher* dispatcher) override;
    // Bullet's, which walk every pair to find the proxy's: here straight from its slots, in
    // the order the walk meets them, with the same calls.
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    // Before a pair search of the proxy: marks the proxies it is paired with, so that an
    // offer of a pair already held, most of a moved proxy's, is told by its mark instead of a
    // look through the hash table.
    void MarkPartners(const btBroadphaseProxy* proxy);
    // addOverlappingPair of another proxy and the one last marked for, but for its filter on
    // a pair already held, which stays either way.
    void Offer(btBroadphaseProxy* other, btBroadphaseProxy* marked) {
        if (!Marked(other)) btHashedOverlappingPairCache::addOverlappingPair(other, marked);
    }
    // Whether the proxy of that unique id is paired with the one last marked for.
    bool Paired(std::size_t id) const { return id < marks_.size() && marks_[id] == mark_; }

    // f(slot) for the pairs with a body on a side (on both sides), in slot order. f leaves the
    // pairs as they are.
    template <class F>
    void ForEachWithBody(F&& f) const {
        Visit(withBody_, f);
    }
    template <class F>
    void ForEachOfBodies(F&& f) const {
        Visit(ofBodies_, f);
    }
    // A bit per slot, set for the pairs with a trigger on a side.
    const std::vector<std::uint64_t>& WithTrigger() const { return withTrigger_; }
    // After the proxy's object was made a trigger or a solid. A pair left with no trigger
    // loses what its spare field held: nobody looks at it until it has one again.
    void Reflag(const btBroadphaseProxy* proxy);

private:
    bool Marked(const btBroadphaseProxy* other) const { return Paired(std::size_t(other->m_uniqueId)); }
    void Set(int slot, bool withBody, bool ofBodies, bool withTrigger);
    bool IsBody(const btBroadphaseProxy* p) const {
        return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex() == bodyTag_;
    }
    static bool IsTrigger(const btBroadphaseProxy* p) {
        return static_cast<const btCollisionObject*>(p->m_clientObject)->getCollisionFlags() &
               btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    template <class F>
    static void Visit(const std::vector<std::uint64_t>& bits, F& f) {
        for (std::size_t w = 0; w < bits.size(); ++w)
            for (std::uint64_t word = bits[w]; word; word &= word - 1) f(int(w * 64 + std::size_t(std::countr_zero(word))));
    }

    // Told of a new pair, and of none already there (most of the broadphase's offers), once the
    // array holds its slot, the last, but before the pair is made there.
    struct Arrivals : btOverlappingPairCallback {
        btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
        void* removeOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*, btDispatcher*) override { return nullptr; }
        void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
        BodyPairCache* cache = nullptr;
    };

    // The slots of a proxy's pairs (by its unique id), each with the unique id of the proxy it
    // is paired with there, and where a slot stands in the lists of its pair's two proxies.
    struct Held {
        int slot;
        int partner;
    };
    std::vector<std::vector<Held>> slotsOf_;
    std::vector<std::array<int, 2>> placeIn_;
    std::vector<Held>& SlotsOf(const btBroadphaseProxy* p);
    void Listed(int slot, const btBroadphaseProxy* proxy0, const btBroadphaseProxy* proxy1);
    void Unlisted(int slot, int last);

    int bodyTag_;
    std::vector<std::uint64_t> withBody_, ofBodies_, withTrigger_;  // a bit per slot
    std::vector<std::uint32_t> marks_;  // by unique id: the search that last marked the proxy
    std::uint32_t mark_ = 0;
    Arrivals arrivals_;
};

namespace layered_detail {
// Made before the broadphase, which is handed it.
struct OwnPairs {
    explicit OwnPairs(int bodyTag) : pairs(bodyTag) {}
    BodyPairCache pairs;
};
}  // namespace layered_detail

class LayeredBroadphase : private layered_detail::OwnPairs, public btDbvtBroadphase {
public:
    // The user index of a Bullet object whose proxy goes to the bodies' tree.
    explicit LayeredBroadphase(int bodyTag) : OwnPairs(bodyTag), btDbvtBroadphase(&pairs), bodyTag_(bodyTag) {}

    BodyPairCache& Pairs() { return pairs; }
    const BodyPairCache& Pairs() const { return pairs; }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override {
        if (!MoveWithinLeaf(proxy, aabbMin, aabbMax)) MoveOutOfLeaf(proxy, aabbMin, aabbMax, dispatcher);
    }
    // setAabb in two halves, for the world's measuring of its moving objects to take the first
    // inline. Most moves stay within the leaf of Bullet's dynamic tree, where all Bullet does is
    // count the call, take the bounds and list the proxy under the current stage: done here,
    // true. False, having done nothing, for any other move, which the second half makes.
    bool MoveWithinLeaf(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
        auto* moving = static_cast<btDbvtProxy*>(proxy);
        if (moving->stage == STAGECOUNT || regrouped_ != 0) return false;
        const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
        const btDbvtVolume& leaf = moving->leaf->volume;
        if (!Intersect(leaf, box) || !leaf.Contain(box)) return false;
        ++m_updates_call;
        Unlist(moving, m_stageRoots[moving->stage]);
        moving->m_aabbMin = aabbMin;
        moving->m_aabbMax = aabbMax;
        moving->stage = m_stageCurrent;
        List(moving, m_stageRoots[m_stageCurrent]);
        return true;
    }
    void MoveOutOfLeaf(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                       btDispatcher* dispatcher);
    // Bullet's, which also moves the proxies that stood still long enough to its fixed tree.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    // After the proxy's filter group (its layer's bit) changed.
    void Regroup(btBroadphaseProxy* proxy);

    // The proxies btDbvtBroadphase::aabbTest offers that may hold colliders on the mask's
    // layers (those of its trees), in another order.
    void AabbTest(const btVector3& aabbMin, const btVector3& aabbMax, std::uint32_t layerMask,
                  btBroadphaseAabbCallback& callback) const;
    // What the collision world's rayTest does, on the trees of the mask's layers and the
    // bodies' only. With anyHit, the result's values matter only when nothing is reported: a
    // hit Bullet would certainly report may be given without its fraction and normal.
    void RayTest(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                 btCollisionWorld::RayResultCallback& result, bool anyHit) const;
    // What RayTest does at one proxy, for a result that has taken no hit before it: the same
    // test where the walk would reach the proxy, nothing where it would not. Given `unsure`,
    // where only Bullet's own test could answer it is not run: *unsure is set instead. Given
    // `leeway`, an any-hit settled by the exact test sets it to the hit's leeway (RayVerdict).
    void RayTestOne(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                    const btBroadphaseProxy* proxy, btCollisionWorld::RayResultCallback& result,
                    bool anyHit, bool* unsure = nullptr, btScalar* leeway = nullptr) const;

private:
    // Bullet's stage lists: a proxy goes in at the head.
    static void List(btDbvtProxy* item, btDbvtProxy*& list) {
        item->links[0] = nullptr;
        item->links[1] = list;
        if (list) list->links[0] = item;
        list = item;
    }
    static void Unlist(btDbvtProxy* item, btDbvtProxy*& list) {
        if (item->links[0]) item->links[0]->links[1] = item->links[1];
        else list = item->links[1];
        if (item->links[1]) item->links[1]->links[0] = item->links[0];
    }

    static constexpr int kBodies = Layers::Count;
    // A walker's leaf is placed anew in Bullet's tree every few steps, and in ours only about
    // once in several of those: that costs the rays at the crowd less than the moves saved.
    static constexpr btScalar kRayTreeMargin = 0.5f;
    // With a copy of its node's volume, which moves and rays read without the node.
    struct alignas(64) Leaf {
        btDbvtVolume volume;
        btDbvtNode* node = nullptr;  // none: the proxy has no leaf
        int tree = 0;
        bool regrouped = false;  // placed by Regroup, not moved since: its next move places it anew
    };
    // A proxy's leaf, if it has one: looked up at every move and ray, by the proxy's unique id
    // (which Bullet never gives twice).
    const Leaf* LeafOf(const btBroadphaseProxy* proxy) const {
        const auto id = std::size_t(proxy->m_uniqueId);
        return id < leaves_.size() && leaves_[id].node ? &leaves_[id] : nullptr;
    }
    Leaf* LeafOf(const btBroadphaseProxy* proxy) { return const_cast<Leaf*>(std::as_const(*this).LeafOf(proxy)); }
    int TreeOf(const btBroadphaseProxy* proxy) const;
    // f(tree) for the trees of the mask's layers, in order, then the bodies' tree, until f
    // answers false: a query names a layer or two of the many.
    template <class F>
    static void ForEachTree(std::uint32_t layerMask, F&& f) {
        static_assert(Layers::Count == 32, "a mask's bits are the layers");
        for (std::uint32_t m = layerMask; m; m &= m - 1)
            if (!f(std::countr_zero(m))) return;
        f(kBodies);
    }
    void Insert(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax);
    // Bullet's pair search of a moved proxy in one of its two trees: the same pairs offered
    // to the pair cache in the same order, by a tighter walk.
    void Collide(const btDbvtNode* root, const btDbvtNode* leaf);

    // A walker's leaf is placed anew every other step or so, each time searching the fixed
    // tree (the cabin's thousand colliders and everyone standing still) for a few leaves. A
    // search with room about the leaf is kept instead, with the leaves of the fixed tree
    // that meet it, kept up as leaves go to the tree and leave it: while the leaf stays
    // within the room, the leaves it meets are those of the kept ones that meet it. Bullet's
    // walk would offer them in the order of the tree, which the tree's steady rebalancing
    // changes; that order tells only where new pairs go in the pair array, so the leaves met
    // are put in the tree's order only when they make two new pairs or more.
    static constexpr btScalar kFixedRoom = 1.0f;
    // A leaf of the fixed tree: its volume, kept as it is while the proxy stays in the tree,
    // with the proxy's unique id and its stay in the tree (left it since, if that changed) in
    // the corners' unused lanes, two records to a cache line.
    struct alignas(16) Near {
        btScalar lo[3];
        std::uint32_t id;
        btScalar hi[3];
        std::uint32_t stint;
    };
    // Each move reads its room and where its kept leaves are, the record's one cache line.
    struct alignas(64) FixedSearch {
        static constexpr std::uint64_t kNone = ~std::uint64_t(0);
        btDbvtVolume room;
        std::vector<Near> near;
        std::uint64_t seen = kNone;  // how many leaves had come to the tree by then; kNone: none kept
        bool Kept() const { return seen != kNone; }
    };
    static Near NearOf(const btDbvtVolume& v, std::size_t id, std::uint32_t stint);
    // The fixed tree's part of the pair search of a moved proxy, whose partners are marked.
    void CollideFixed(btDbvtProxy* moved);
    bool SearchFixed(btDbvtProxy* moved, FixedSearch& kept);
    void Settled(btDbvtProxy* proxy);

    std::vector<FixedSearch> fixedSearches_;  // by unique id
    // By unique id: a proxy's stay in the fixed tree, 0 while out of it, and the proxy, read
    // only for a leaf met that makes a new pair.
    std::vector<std::uint32_t> stints_;
    std::vector<btDbvtProxy*> fixedProxies_;
    std::uint32_t stint_ = 0;
    // The latest leaves to come to the fixed tree, from the one numbered cameBefore_ on: a
    // search that has not seen them all is made again.
    std::vector<Near> came_;
    std::uint64_t cameBefore_ = 0;
    bool unsure_ = false;  // a leaf not a number came to the fixed tree: its walk is made every time
    std::vector<btDbvtProxy*> settling_, met_;

    int bodyTag_;
    std::array<btDbvt, Layers::Count + 1> trees_;
    std::vector<Leaf> leaves_;  // by unique id
    int regrouped_ = 0;  // leaves with the flag
    // btDbvt's depth-first walk (the second child before the first) over the nodes that
    // `meets` lets through, handing each leaf reached to `visit` until it answers false. A
    // child is judged before it would go on the stack, so nothing that misses is pushed.
    class NodeStack {
    public:
        template <class Meets, class Visit>
        void Walk(const btDbvtNode* root, Meets&& meets, Visit&& visit) {
            if (!root || !meets(root)) return;
            if (nodes_.size() < 64) nodes_.resize(64);
            std::size_t size = 0;
            const btDbvtNode* node = root;
            for (;;) {
                if (node->isinternal()) {
                    const btDbvtNode* first = node->childs[0];
                    const btDbvtNode* second = node->childs[1];
                    const bool meetsFirst = meets(first);
                    if (meets(second)) {
                        if (meetsFirst) {
                            if (size == nodes_.size()) nodes_.resize(2 * size);
                            nodes_[size++] = first;
                        }
                        node = second;
                        continue;
                    }
                    if (meetsFirst) {
                        node = first;
                        continue;
                    }
                } else if (!visit(node)) {
                    return;
                }
                if (size == 0) return;
                node = nodes_[--size];
            }
        }

    private:
        std::vector<const btDbvtNode*> nodes_;
    };

    mutable NodeStack queryStack_;  // rays' and boxes'; a query's callbacks start no other
    NodeStack collideStack_;
};

}  // namespace engine::physics_detail
