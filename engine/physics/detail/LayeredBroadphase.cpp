#include "engine/physics/detail/LayeredBroadphase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/physics/detail/ShapeRay.h"

namespace engine::physics_detail {

BodyPairCache::BodyPairCache(int bodyTag) : bodyTag_(bodyTag) {
    arrivals_.cache = this;
    static_cast<btOverlappingPairCache&>(*this).setInternalGhostPairCallback(&arrivals_);
}

// A pair that comes goes to the end of the array; one that goes leaves its slot to the last.
btBroadphasePair* BodyPairCache::Arrivals::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    const bool body0 = cache->IsBody(proxy0), body1 = cache->IsBody(proxy1);
    const int slot = cache->btHashedOverlappingPairCache::getNumOverlappingPairs() - 1;
    cache->Set(slot, body0 || body1, body0 && body1, IsTrigger(proxy0) || IsTrigger(proxy1));
    cache->Listed(slot, proxy0, proxy1);
    return nullptr;
}

std::vector<BodyPairCache::Held>& BodyPairCache::SlotsOf(const btBroadphaseProxy* p) {
    const auto id = std::size_t(p->m_uniqueId);
    if (id >= slotsOf_.size()) slotsOf_.resize(id + 1);
    return slotsOf_[id];
}

// Told before the pair is made in its slot, which puts the proxy with the lower id first.
void BodyPairCache::Listed(int slot, const btBroadphaseProxy* proxy0, const btBroadphaseProxy* proxy1) {
    if (proxy1->m_uniqueId < proxy0->m_uniqueId) std::swap(proxy0, proxy1);
    if (std::size_t(slot) >= placeIn_.size()) placeIn_.resize(std::size_t(slot) + 1);
    for (int side = 0; side < 2; ++side) {
        std::vector<Held>& slots = SlotsOf(side == 0 ? proxy0 : proxy1);
        placeIn_[std::size_t(slot)][std::size_t(side)] = int(slots.size());
        slots.push_back({slot, (side == 0 ? proxy1 : proxy0)->m_uniqueId});
    }
}

// Before the pair array lets the pair in `slot` go and moves its last one there.
void BodyPairCache::Unlisted(int slot, int last) {
    const btBroadphasePairArray& pairs = btHashedOverlappingPairCache::getOverlappingPairArray();
    for (int side = 0; side < 2; ++side) {
        const btBroadphaseProxy* proxy = side == 0 ? pairs[slot].m_pProxy0 : pairs[slot].m_pProxy1;
        std::vector<Held>& slots = SlotsOf(proxy);
        const int at = placeIn_[std::size_t(slot)][std::size_t(side)];
        const int moved = slots.back().slot;
        slots[std::size_t(at)] = slots.back();
        slots.pop_back();
        if (moved != slot) placeIn_[std::size_t(moved)][pairs[moved].m_pProxy0 == proxy ? 0 : 1] = at;
    }
    if (last == slot) return;
    const std::array<int, 2> place = placeIn_[std::size_t(last)];
    SlotsOf(pairs[last].m_pProxy0)[std::size_t(place[0])].slot = slot;
    SlotsOf(pairs[last].m_pProxy1)[std::size_t(place[1])].slot = slot;
    placeIn_[std::size_t(slot)] = place;
}

// Bullet's walk cleans them in slot order.
void BodyPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    std::vector<int> slots;
    for (const Held& h : SlotsOf(proxy)) slots.push_back(h.slot);
    std::sort(slots.begin(), slots.end());
    btBroadphasePairArray& pairs = btHashedOverlappingPairCache::getOverlappingPairArray();
    for (int slot : slots) cleanOverlappingPair(pairs[slot], dispatcher);
}

// Bullet's walk goes up the array, and a pair it takes out leaves its slot to the last pair,
// which it looks at next: what it meets of the proxy's pairs is always the lowest slot left.
void BodyPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    std::vector<Held>& slots = SlotsOf(proxy);
    const btBroadphasePairArray& pairs = btHashedOverlappingPairCache::getOverlappingPairArray();
    while (!slots.empty()) {
        const btBroadphasePair& pair =
            pairs[std::min_element(slots.begin(), slots.end(), [](Held a, Held b) { return a.slot < b.slot; })->slot];
        removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
    }
    std::vector<Held>().swap(slots);  // the proxy is going: its id is not given again
}

void* BodyPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                           btDispatcher* dispatcher) {
    const btBroadphasePair* pair = btHashedOverlappingPairCache::findPair(proxy0, proxy1);
    if (!pair) return btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    const int slot = int(pair - btHashedOverlappingPairCache::getOverlappingPairArrayPtr());
    const int last = btHashedOverlappingPairCache::getNumOverlappingPairs() - 1;
    Unlisted(slot, last);
    void* user = btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
    auto bit = [&](const std::vector<std::uint64_t>& bits) {
        const std::size_t word = std::size_t(last) / 64;
        return word < bits.size() && ((bits[word] >> (last % 64)) & 1u);
    };
    Set(slot, bit(withBody_), bit(ofBodies_), bit(withTrigger_));
    Set(last, false, false, false);
    return user;
}

void BodyPairCache::MarkPartners(const btBroadphaseProxy* proxy) {
    if (++mark_ == 0) {  // wrapped round: an old mark could pass for this one
        std::fill(marks_.begin(), marks_.end(), 0u);
        mark_ = 1;
    }
    for (const Held& h : SlotsOf(proxy)) {
        const auto id = std::size_t(h.partner);
        if (id >= marks_.size()) marks_.resize(id + 1);
        marks_[id] = mark_;
    }
}

void BodyPairCache::Set(int slot, bool withBody, bool ofBodies, bool withTrigger) {
    const std::size_t word = std::size_t(slot) / 64;
    const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
    if (word >= withBody_.size()) {
        if (!withBody && !ofBodies && !withTrigger) return;
        withBody_.resize(word + 1);
        ofBodies_.resize(word + 1);
        withTrigger_.resize(word + 1);
    }
    withBody_[word] = withBody ? withBody_[word] | bit : withBody_[word] & ~bit;
    ofBodies_[word] = ofBodies ? ofBodies_[word] | bit : ofBodies_[word] & ~bit;
    withTrigger_[word] = withTrigger ? withTrigger_[word] | bit : withTrigger_[word] & ~bit;
}

void BodyPairCache::Reflag(const btBroadphaseProxy* proxy) {
    btBroadphasePairArray& pairs = btHashedOverlappingPairCache::getOverlappingPairArray();
    for (const Held& h : SlotsOf(proxy)) {
        const int slot = h.slot;
        btBroadphasePair& pair = pairs[slot];
        const std::size_t word = std::size_t(slot) / 64;
        const std::uint64_t bit = std::uint64_t(1) << (slot % 64);
        auto has = [&](const std::vector<std::uint64_t>& bits) { return word < bits.size() && (bits[word] & bit); };
        if (IsTrigger(pair.m_pProxy0) || IsTrigger(pair.m_pProxy1)) {
            Set(slot, has(withBody_), has(ofBodies_), true);
        } else if (has(withTrigger_)) {
            withTrigger_[word] &= ~bit;
            pair.m_internalInfo1 = nullptr;
        }
    }
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                             collisionFilterGroup, collisionFilterMask, dispatcher);
    Insert(proxy, aabbMin, aabbMax);
    return proxy;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const auto id = std::size_t(proxy->m_uniqueId);
    if (id < stints_.size()) stints_[id] = 0;
    if (id < fixedSearches_.size()) fixedSearches_[id] = FixedSearch{};
    if (Leaf* leaf = LeafOf(proxy)) {
        if (leaf->regrouped) --regrouped_;
        trees_[std::size_t(leaf->tree)].remove(leaf->node);
        *leaf = Leaf{};
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void LayeredBroadphase::MoveOutOfLeaf(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                      btDispatcher* dispatcher) {
    auto* moving = static_cast<btDbvtProxy*>(proxy);
    // Bullet's move of the proxy, with its pair search (which it makes whenever it flags a
    // clean-up) left to Collide.
    const auto id = std::size_t(moving->m_uniqueId);
    if (moving->stage == STAGECOUNT && id < stints_.size()) stints_[id] = 0;  // Bullet's takes it out
    const bool deferred = m_deferedcollide, cleanup = m_needcleanup;
    m_deferedcollide = true;
    m_needcleanup = false;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = deferred;
    // Bullet flags a clean-up exactly when it placed its leaf anew (a move out of the leaf, a
    // jump, a return from the fixed tree); otherwise the leaf stands as it was, and ours,
    // which holds it, too.
    const bool placed = m_needcleanup;
    m_needcleanup = placed || cleanup;
    if (placed && !deferred) {
        const btDbvtNode* leaf = static_cast<btDbvtProxy*>(proxy)->leaf;
        // The proxy is in one of the two trees, so no pair is offered twice: the marks hold
        // through both searches.
        pairs.MarkPartners(proxy);
        CollideFixed(moving);
        Collide(m_sets[DYNAMIC_SET].m_root, leaf);
    }
    if (!placed && regrouped_ == 0) return;
    Leaf* ours = LeafOf(proxy);
    if (!ours) return;
    const bool regrouped = std::exchange(ours->regrouped, false);
    regrouped_ -= int(regrouped);
    if (!placed && !regrouped) return;
    // A leaf keeps a margin about Bullet's own leaf (which holds the bounds) and is placed
    // again only once that leaves it; a ray checks the exact bounds (the proxy's) at the
    // leaf, a box Bullet's leaf.
    btDbvtVolume held = static_cast<btDbvtProxy*>(proxy)->leaf->volume;  // update widens its argument
    // What btDbvt's update asks first, and all it does while the leaf holds the volume.
    if (ours->volume.Contain(held)) return;
    trees_[std::size_t(ours->tree)].update(ours->node, held, btVector3(0, 0, 0), kRayTreeMargin);
    ours->volume = ours->node->volume;
}

void LayeredBroadphase::Regroup(btBroadphaseProxy* proxy) {
    Leaf* was = LeafOf(proxy);
    if (!was || was->tree == TreeOf(proxy)) return;
    trees_[std::size_t(was->tree)].remove(was->node);
    if (was->regrouped) --regrouped_;
    *was = Leaf{};
    // On Bullet's own leaf, as every other placement: a box query that meets only the leaf's
    // margin must still find a collider that never moves again.
    const btDbvtVolume& leaf = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
    Insert(proxy, leaf.Mins(), leaf.Maxs());
    LeafOf(proxy)->regrouped = true;
    ++regrouped_;
}

namespace {

// Whether a tree node's volume meets the box lo..hi (Bullet's Intersect: faces touching count).
#if defined(__SSE__)
inline bool Meets(const btDbvtVolume& v, __m128 lo, __m128 hi) {
    // Bullet makes its tree nodes on 16-byte boundaries, with the volume first: the corners
    // are read with aligned loads, which the compares can take in place.
    __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(v.Mins()), hi), _mm_cmpge_ps(_mm_load_ps(v.Maxs()), lo));
    return (_mm_movemask_ps(in) & 7) == 7;
}
#else
inline bool Meets(const btDbvtVolume& v, const btVector3& lo, const btVector3& hi) {
    const btVector3 &mi = v.Mins(), &mx = v.Maxs();
    return mi.x() <= hi.x() && mx.x() >= lo.x() && mi.y() <= hi.y() && mx.y() >= lo.y() && mi.z() <= hi.z() &&
           mx.z() >= lo.z();
}
#endif

// btRayAabb2(from, inverse, signs, {mins, maxs}, tmin, 0, lambdaMax) for a tree node's volume:
// the same answer for every finite volume, the three slabs worked out side by side.
struct RaySlabs {
    RaySlabs(const btVector3& f, const btVector3& inv, const unsigned (&s)[3], btScalar lambda)
        : from(f), inverse(inv), signs{s[0], s[1], s[2]}, lambdaMax(lambda) {
#if defined(__SSE__)
        from4 = _mm_setr_ps(f.x(), f.y(), f.z(), 0);
        inverse4 = _mm_setr_ps(inv.x(), inv.y(), inv.z(), 0);
        negative = _mm_cmplt_ps(inverse4, _mm_setzero_ps());
#endif
    }
    bool Crosses(const btDbvtVolume& v) const { return Crosses(v.Mins(), v.Maxs()); }
    bool Crosses(const btVector3& lo, const btVector3& hi) const {
#if defined(__SSE__)
        const __m128 mi = _mm_loadu_ps(lo), mx = _mm_loadu_ps(hi);
        const __m128 nearSide = _mm_or_ps(_mm_and_ps(negative, mx), _mm_andnot_ps(negative, mi));
        const __m128 farSide = _mm_or_ps(_mm_and_ps(negative, mi), _mm_andnot_ps(negative, mx));
        const __m128 t0 = _mm_mul_ps(_mm_sub_ps(nearSide, from4), inverse4);
        const __m128 t1 = _mm_mul_ps(_mm_sub_ps(farSide, from4), inverse4);
        // Entering every slab before leaving any (the entries do not pass the exits, as
        // btRayAabb2 checks slab by slab), within the ray.
        const float enter = _mm_cvtss_f32(_mm_max_ss(_mm_max_ss(t0, _mm_shuffle_ps(t0, t0, _MM_SHUFFLE(1, 1, 1, 1))),
                                                     _mm_shuffle_ps(t0, t0, _MM_SHUFFLE(2, 2, 2, 2))));
        const float leave = _mm_cvtss_f32(_mm_min_ss(_mm_min_ss(t1, _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(1, 1, 1, 1))),
                                                     _mm_shuffle_ps(t1, t1, _MM_SHUFFLE(2, 2, 2, 2))));
        return enter <= leave && enter < lambdaMax && leave > 0;
#else
        btVector3 bounds[2] = {lo, hi};
        btScalar tmin = 1;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax);
#endif
    }

    btVector3 from, inverse;
    unsigned signs[3];
    btScalar lambdaMax;
#if defined(__SSE__)
    __m128 from4, inverse4, negative;
#endif
};

}  // namespace

// btDbvt::collideTTpersistentStack(root, leaf) with btDbvtTreeCollider: depth first, the
// second child before the first, every leaf whose volume meets the moved one's but itself.
void LayeredBroadphase::Collide(const btDbvtNode* root, const btDbvtNode* leaf) {
#if defined(__SSE__)
    const __m128 lo = _mm_loadu_ps(leaf->volume.Mins()), hi = _mm_loadu_ps(leaf->volume.Maxs());
#else
    const btVector3 lo = leaf->volume.Mins(), hi = leaf->volume.Maxs();
#endif
    auto* moved = static_cast<btBroadphaseProxy*>(leaf->data);
    collideStack_.Walk(
        root, [&](const btDbvtNode* node) { return Meets(node->volume, lo, hi); },
        [&](const btDbvtNode* node) {
            if (node == leaf) return true;  // itself, met in its own tree
            pairs.Offer(static_cast<btBroadphaseProxy*>(node->data), moved);
            ++m_newpairs;
            return true;
        });
}

LayeredBroadphase::Near LayeredBroadphase::NearOf(const btDbvtVolume& v, std::size_t id, std::uint32_t stint) {
    return {{v.Mins().x(), v.Mins().y(), v.Mins().z()}, std::uint32_t(id), {v.Maxs().x(), v.Maxs().y(), v.Maxs().z()}, stint};
}

namespace {

#if defined(__SSE__)
// The id and stint lanes are left out as the fourth lanes are.
template <class Record>
bool Meets(const Record& n, __m128 lo, __m128 hi) {
    __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(n.lo), hi), _mm_cmpge_ps(_mm_load_ps(n.hi), lo));
    return (_mm_movemask_ps(in) & 7) == 7;
}
template <class Record>
bool Meets(const Record& n, const btDbvtVolume& box) {
    return Meets(n, _mm_loadu_ps(box.Mins()), _mm_loadu_ps(box.Maxs()));
}
#else
template <class Record>
bool Meets(const Record& n, const btVector3& lo, const btVector3& hi) {
    return n.lo[0] <= hi.x() && n.hi[0] >= lo.x() && n.lo[1] <= hi.y() && n.hi[1] >= lo.y() && n.lo[2] <= hi.z() &&
           n.hi[2] >= lo.z();
}
template <class Record>
bool Meets(const Record& n, const btDbvtVolume& box) {
    return Meets(n, box.Mins(), box.Maxs());
}
#endif

bool Numbers(const btDbvtVolume& v) {
    for (int i = 0; i < 3; ++i)
        if (std::isnan(v.Mins()[i]) || std::isnan(v.Maxs()[i])) return false;
    return true;
}

int Depth(const btDbvtNode* node) {
    int depth = 0;
    for (; node->parent; node = node->parent) ++depth;
    return depth;
}

// Whether a walk of their tree, the second child before the first, reaches leaf a before b.
bool WalkedBefore(const btDbvtNode* a, const btDbvtNode* b) {
    int da = Depth(a), db = Depth(b);
    for (; da > db; --da) a = a->parent;
    for (; db > da; --db) b = b->parent;
    while (a->parent != b->parent) {
        a = a->parent;
        b = b->parent;
    }
    return a != b && a->parent->childs[1] == a;
}

}  // namespace

// Every leaf that meets the moved one meets the room about it, and each of its parents holds
// it: the room's walk reaches them all, in the order of the tree. Leaves that came to the
// tree since are taken from the list of those that came.
void LayeredBroadphase::CollideFixed(btDbvtProxy* moved) {
    const auto id = std::size_t(moved->m_uniqueId);
    if (unsure_) return Collide(m_sets[FIXED_SET].m_root, moved->leaf);
    if (id >= fixedSearches_.size()) fixedSearches_.resize(id + 1);
    FixedSearch& kept = fixedSearches_[id];
    const btDbvtVolume& volume = moved->leaf->volume;
    bool fresh = false;
    if (!kept.Kept() || kept.seen < cameBefore_ || !kept.room.Contain(volume)) {
        if (!SearchFixed(moved, kept)) return Collide(m_sets[FIXED_SET].m_root, moved->leaf);
        fresh = true;
    } else {
        const std::uint64_t seen = cameBefore_ + came_.size();
        for (std::size_t i = std::size_t(kept.seen - cameBefore_); i < came_.size(); ++i) {
            const Near& n = came_[i];
            if (Meets(n, kept.room) && stints_[n.id] == n.stint) kept.near.push_back(n);
        }
        kept.seen = seen;
    }
#if defined(__SSE__)
    const __m128 lo = _mm_load_ps(volume.Mins()), hi = _mm_load_ps(volume.Maxs());
#else
    const btVector3 lo = volume.Mins(), hi = volume.Maxs();
#endif
    met_.clear();
    int met = 0;
    for (std::size_t i = 0; i < kept.near.size();) {
        const Near& n = kept.near[i];
        if (!Meets(n, lo, hi)) {
            ++i;
            continue;
        }
        if (stints_[n.id] != n.stint) {  // it left the tree; a fresh search has none such
            kept.near[i] = kept.near.back();
            kept.near.pop_back();
            continue;
        }
        ++i;
        ++met;
        if (pairs.Paired(n.id)) continue;
        btDbvtProxy* p = fixedProxies_[n.id];
        if (pairs.needsBroadphaseCollision(p, moved)) met_.push_back(p);
    }
    m_newpairs += met;
    // An offer that makes no pair changes nothing: only those that make one are made.
    if (met_.size() > 1 && !fresh)
        std::sort(met_.begin(), met_.end(),
                  [](const btDbvtProxy* a, const btDbvtProxy* b) { return WalkedBefore(a->leaf, b->leaf); });
    for (btDbvtProxy* p : met_) pairs.Offer(p, moved);
}

// False, with no search kept, where the tree holds a leaf it has not seen come: one that
// has no number, whose parents may not hold it.
bool LayeredBroadphase::SearchFixed(btDbvtProxy* moved, FixedSearch& kept) {
    kept.room = moved->leaf->volume;
    kept.room.Expand(btVector3(kFixedRoom, kFixedRoom, kFixedRoom));
    kept.near.clear();
    kept.seen = cameBefore_ + came_.size();
    bool known = true;
#if defined(__SSE__)
    const __m128 lo = _mm_loadu_ps(kept.room.Mins()), hi = _mm_loadu_ps(kept.room.Maxs());
#else
    const btVector3 lo = kept.room.Mins(), hi = kept.room.Maxs();
#endif
    collideStack_.Walk(
        m_sets[FIXED_SET].m_root, [&](const btDbvtNode* node) { return Meets(node->volume, lo, hi); },
        [&](const btDbvtNode* node) {
            auto* p = static_cast<btDbvtProxy*>(node->data);
            const auto at = std::size_t(p->m_uniqueId);
            known = at < stints_.size() && stints_[at] != 0;
            if (known) kept.near.push_back(NearOf(node->volume, at, stints_[at]));
            return known;
        });
    if (!known) kept = FixedSearch{};
    return known;
}

// Bullet's move of a proxy to the fixed tree builds its leaf of the proxy's bounds. A leaf
// that is not a number in some corner leaves the tree's volumes unsure: no search is kept
// from then on.
void LayeredBroadphase::Settled(btDbvtProxy* proxy) {
    const auto id = std::size_t(proxy->m_uniqueId);
    if (id >= stints_.size()) {
        stints_.resize(id + 1);
        fixedProxies_.resize(id + 1);
    }
    if (unsure_) return;
    // A stay's number that would come round could pass for an old one.
    if (!Numbers(proxy->leaf->volume) || stint_ == std::numeric_limits<std::uint32_t>::max()) {
        unsure_ = true;
        fixedSearches_.clear();
        return;
    }
    stints_[id] = ++stint_;
    fixedProxies_[id] = proxy;
    constexpr std::size_t kCameKept = 256;
    if (came_.size() == 2 * kCameKept) {
        came_.erase(came_.begin(), came_.begin() + kCameKept);
        cameBefore_ += kCameKept;
    }
    came_.push_back(NearOf(proxy->leaf->volume, id, stint_));
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    settling_.clear();
    for (btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1]) settling_.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (btDbvtProxy* p : settling_) Settled(p);
}

int LayeredBroadphase::TreeOf(const btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto group = std::uint32_t(proxy->m_collisionFilterGroup);
    if (o->getUserIndex() == bodyTag_ || std::popcount(group) != 1) return kBodies;
    return std::countr_zero(group);
}

void LayeredBroadphase::Insert(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
    int tree = TreeOf(proxy);
    const auto id = std::size_t(proxy->m_uniqueId);
    if (id >= leaves_.size()) leaves_.resize(id + 1);
    Leaf& leaf = leaves_[id];
    leaf = Leaf{};
    leaf.node = trees_[std::size_t(tree)].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    leaf.volume = leaf.node->volume;
    leaf.tree = tree;
}

void LayeredBroadphase::AabbTest(const btVector3& aabbMin, const btVector3& aabbMax, std::uint32_t layerMask,
                                 btBroadphaseAabbCallback& callback) const {
#if defined(__SSE__)
    const __m128 lo = _mm_loadu_ps(aabbMin), hi = _mm_loadu_ps(aabbMax);
#else
    const btVector3 &lo = aabbMin, &hi = aabbMax;
#endif
    auto meets = [&](const btDbvtNode* node) { return Meets(node->volume, lo, hi); };
    // A mask that takes in every tree holding a leaf (a query of all layers) asks for every
    // proxy Bullet's own two trees hold: fewer roots, and leaves without our margin.
    bool everyTree = true;
    for (int t = 0; t < kBodies && everyTree; ++t) everyTree = !trees_[std::size_t(t)].m_root || ((layerMask >> t) & 1u);
    if (everyTree) {
        for (const btDbvt& set : m_sets)
            queryStack_.Walk(set.m_root, meets, [&](const btDbvtNode* leaf) {
                callback.process(static_cast<btBroadphaseProxy*>(leaf->data));
                return true;
            });
        return;
    }
    ForEachTree(layerMask, [&](int t) {
        queryStack_.Walk(
            trees_[std::size_t(t)].m_root, meets,
            [&](const btDbvtNode* node) {
                // Bullet's test, on its own leaf: the proxies it would offer, no more.
                auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
                if (Meets(static_cast<const btDbvtProxy*>(proxy)->leaf->volume, lo, hi)) callback.process(proxy);
                return true;
            });
        return true;
    });
}

namespace {

RaySlabs SlabsOf(const btVector3& from, const btVector3& to) {
    btVector3 dir = (to - from).normalized();
    btVector3 inverse(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0], dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                      dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
    unsigned signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    return RaySlabs(from, inverse, signs, dir.dot(to - from));
}

// The ray at one leaf the walk reached.
void RayAtLeaf(const RaySlabs& ray, btBroadphaseProxy* proxy, const btVector3& from, const btVector3& to,
               btCollisionWorld::RayResultCallback& result, bool anyHit, bool* unsure = nullptr,
               btScalar* leeway = nullptr) {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!ray.Crosses(proxy->m_aabbMin, proxy->m_aabbMax) || !result.needsCollision(proxy)) return;
    // Bullet's general convex cast costs thousands of instructions per shape; where its
    // answer is certain, it is not run. Its distances are its own, so it still gives
    // those of the hits that are reported.
    RayVerdict v = JudgeRay(*o->getCollisionShape(), o->getWorldTransform(), from, to, result.m_closestHitFraction,
                            !anyHit);
    if (v.kind == RayVerdict::Kind::Miss) return;
    if (v.kind == RayVerdict::Kind::Hit && anyHit) {
        btCollisionWorld::LocalRayResult hit(o, nullptr, v.normal, v.fraction);
        result.addSingleResult(hit, true);
        if (leeway) *leeway = v.leeway;
        return;
    }
    if (unsure) {
        *unsure = true;
        return;
    }
    btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromPose, toPose, o, o->getCollisionShape(), o->getWorldTransform(), result);
}

}  // namespace

void LayeredBroadphase::RayTest(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                                btCollisionWorld::RayResultCallback& result, bool anyHit) const {
    const RaySlabs ray = SlabsOf(from, to);
    // btDbvt::rayTestInternal's walk, in its order, but over once the result wants no more.
    ForEachTree(layerMask, [&](int t) {
        if (!(result.m_closestHitFraction > 0)) return false;
        queryStack_.Walk(
            trees_[std::size_t(t)].m_root, [&](const btDbvtNode* node) { return ray.Crosses(node->volume); },
            [&](const btDbvtNode* leaf) {
                RayAtLeaf(ray, static_cast<btBroadphaseProxy*>(leaf->data), from, to, result, anyHit);
                return result.m_closestHitFraction > 0;
            });
        return true;
    });
}

void LayeredBroadphase::RayTestOne(const btVector3& from, const btVector3& to, std::uint32_t layerMask,
                                   const btBroadphaseProxy* proxy, btCollisionWorld::RayResultCallback& result,
                                   bool anyHit, bool* unsure, btScalar* leeway) const {
    const Leaf* leaf = LeafOf(proxy);
    if (!leaf) return;
    const int t = leaf->tree;
    if (t < kBodies && !((layerMask >> t) & 1u)) return;
    // A node holds its children's volumes and the slab test is monotonic in the box, so the
    // walk reaches the leaf exactly when the leaf's own volume is crossed.
    const RaySlabs ray = SlabsOf(from, to);
    if (ray.Crosses(leaf->volume))
        RayAtLeaf(ray, const_cast<btBroadphaseProxy*>(proxy), from, to, result, anyHit, unsure, leeway);
}

}  // namespace engine::physics_detail
