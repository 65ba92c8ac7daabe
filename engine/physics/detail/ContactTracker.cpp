#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>
#include <bit>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/GameObject.h"
#include "engine/physics/detail/Overlap.h"

namespace engine::physics_detail {

namespace {

// TestAabbAgainstAabb2 on two proxies' bounds, the three axes side by side: apart only where
// one box ends before the other begins (so a NaN bound, as there, parts nothing).
inline bool BoundsMeet(const btBroadphaseProxy& p, const btBroadphaseProxy& q) {
#if defined(__SSE__)
    const __m128 apart = _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(p.m_aabbMin), _mm_loadu_ps(q.m_aabbMax)),
                                   _mm_cmplt_ps(_mm_loadu_ps(p.m_aabbMax), _mm_loadu_ps(q.m_aabbMin)));
    return (_mm_movemask_ps(apart) & 7) == 0;
#else
    return TestAabbAgainstAabb2(p.m_aabbMin, p.m_aabbMax, q.m_aabbMin, q.m_aabbMax);
#endif
}

GameObject* BodyObject(const ColliderEntry& e) {
    if (!e.attached) return nullptr;
    GameObject* go = &e.attached->rb->gameObject();
    return go == &e.collider->gameObject() ? nullptr : go;
}

// Every component of the object hears it, switched on or not; objects on their way out
// do not.
template <class F>
void Notify(GameObject* target, F&& call) {
    if (!target || target->destroyRequested() || !target->activeInHierarchy()) return;
    auto& components = target->components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (Component* c = components[i].get(); c && !c->destroyRequested()) call(*c);
}

// A stay, to the object's components whose type hears stays.
void Relist(GameObject& target, StayHearers& hearers) {
    hearers.revision = target.componentsRevision();
    hearers.list.clear();
    for (auto& c : target.components())
        if (c && c->hearsTriggerStay()) hearers.list.push_back(c.get());
}

// A handler may take the pair's collider out, and the entry that holds `hearers` with it:
// `live` tells after each one whether the pair, and so the list, is still there.
template <class Live>
[[gnu::noinline]] void SendStay(GameObject& target, const StayHearers& hearers, Collider& other, Live& live) {
    if (target.destroyRequested() || !target.activeInHierarchy()) return;
    // By index: the list is rebuilt only at the next stay after the components change.
    for (std::size_t i = 0; i < hearers.list.size(); ++i) {
        Component* c = hearers.list[i];
        if (c->destroyRequested()) continue;
        c->OnTriggerStay(other);
        if (!live()) return;
    }
}

// Most objects have no component that hears stays, which the list as of the object's
// components tells before anything else is read.
inline bool Silent(GameObject* target, StayHearers& hearers) {
    if (!target) return true;
    if (hearers.revision != target->componentsRevision()) Relist(*target, hearers);
    return hearers.list.empty();
}

template <class Live>
inline void Stay(GameObject* target, StayHearers& hearers, Collider& other, Live& live) {
    if (!Silent(target, hearers)) SendStay(*target, hearers, other, live);
}

template <class F>
void NotifySide(Collider& self, GameObject* body, F&& call) {
    Notify(&self.gameObject(), call);
    Notify(body, call);
}

// A new pair waits until the start steps of those who will hear it have run.
bool Started(GameObject* go) {
    if (!go) return true;
    for (auto& c : go->components())
        if (c && c->isActiveAndEnabled() && !c->started()) return false;
    return true;
}

bool Ready(const ColliderEntry& e) { return Started(&e.collider->gameObject()) && Started(BodyObject(e)); }

}  // namespace

void ContactTracker::Update(PhysicsScene& scene, const World::Changes& changes) {
    changes_ = &changes;
    heardAt_ = changes.stayHearers;
    enters_.clear();
    contacts_.clear();
    exits_.clear();
    fresh_.clear();
    ++updates_;
    CollectTriggers(scene);  // each broadphase pair once: no pair twice
    CollectContacts(scene);
    Merge();
    Dispatch();
}

// A pair whose sides both stood still since its last exact test is as that test found it,
// overlapping or apart: a seated crowd is hundreds of these. A still pair is of two
// single-collider objects, so the memo holds one answer.
inline bool ContactTracker::Touching(const PhysicsScene& scene, std::uint64_t& memo, const ColliderEntry& a,
                                     const ColliderEntry& b, std::uint64_t sync) {
    if (memo) {
        std::uint64_t at = (memo >> 1) - 1;
        if (PhysicsScene::StillSince(a, at) && PhysicsScene::StillSince(b, at)) return memo & 1;
    }
    return Retest(scene, memo, a, b, sync);
}

bool ContactTracker::Unheard(ColliderEntry& e) {
    GameObject* body = BodyObject(e);
    return Silent(&e.collider->gameObject(), e.hearers) && (!body || Silent(body, e.attached->hearers));
}

bool ContactTracker::Retest(const PhysicsScene& scene, std::uint64_t& memo, const ColliderEntry& a,
                            const ColliderEntry& b, std::uint64_t sync) {
    // A lone collider's pose is its Bullet object's, read in place rather than copied out.
    btTransform worked[2];
    const btTransform& pa = a.object ? a.object->getWorldTransform() : (worked[0] = scene.WorldPose(a));
    const btTransform& pb = b.object ? b.object->getWorldTransform() : (worked[1] = scene.WorldPose(b));
    bool touching = Overlap(a.state.geometry, pa, b.state.geometry, pb);
    memo = ((sync + 1) << 1) | std::uint64_t(touching);
    return touching;
}

namespace {

// Of a leeway, what is kept against the tests' rounding.
constexpr float kRounding = 1e-3f;

// How far any point of a collider's core (a box's corners, a capsule's segment: its radius
// turns with it) may have moved since its pose `from`.
float Moved(const ColliderEntry& e, const btTransform& now, const btTransform& from) {
    float moved = (now.getOrigin() - from.getOrigin()).length();
    const ColliderGeometry& g = e.state.geometry;
    const btMatrix3x3 &turned = now.getBasis(), &was = from.getBasis();
    if (g.kind == ColliderGeometry::Kind::Capsule) {
        moved += g.halfHeight * (turned.getColumn(g.axis) - was.getColumn(g.axis)).length();
    } else if (g.kind == ColliderGeometry::Kind::Box) {
        const btVector3 half = ToBt(g.halfExtents);
        for (int i = 0; i < 3; ++i) moved += half[i] * (turned.getColumn(i) - was.getColumn(i)).length();
    }
    return moved;
}

}  // namespace

bool ContactTracker::Measure(Record& r, const ColliderEntry& x, const btTransform& px, const ColliderEntry& y,
                             const btTransform& py, std::uint64_t sync) {
    const bool touching = Overlap(x.state.geometry, px, y.state.geometry, py, r.leeway);
    r.memo = ((sync + 1) << 1) | std::uint64_t(touching);
    r.leeway -= kRounding;
    if (r.leeway > 0) {
        r.fromX = px;
        r.fromY = py;
        r.testedAt = sync;
    }
    return touching;
}

inline bool ContactTracker::Holds(const Record& r, const ColliderEntry& x, const ColliderEntry& y) {
    return r.leeway > 0 && x.reshapedAt <= r.testedAt && y.reshapedAt <= r.testedAt &&
           (x.change->at <= r.testedAt ? 0 : Moved(x, x.object->getWorldTransform(), r.fromX)) +
                   (y.change->at <= r.testedAt ? 0 : Moved(y, y.object->getWorldTransform(), r.fromY)) <
               r.leeway;
}

// A side on a dynamic body moves in the step, after the sync its change count tells of.
inline bool ContactTracker::HoldsMoving(const Record& r, const ColliderEntry& a, const btTransform& pa,
                                        const ColliderEntry& b, const btTransform& pb) {
    auto moved = [&](const ColliderEntry& e, const btTransform& now, const btTransform& from) {
        return PhysicsScene::StillSince(e, r.testedAt) ? 0.0f : Moved(e, now, from);
    };
    return r.leeway > 0 && a.reshapedAt <= r.testedAt && b.reshapedAt <= r.testedAt &&
           moved(a, pa, r.fromX) + moved(b, pb, r.fromY) < r.leeway;
}

ColliderEntry* ContactTracker::Sole(const btCollisionObject* o) {
    if (ColliderEntry* e = PhysicsScene::SingleOf(o)) return e;
    if (o->getUserIndex() != PhysicsScene::kBodyTag) return nullptr;
    const auto& children = static_cast<const BodyEntry*>(o->getUserPointer())->children;
    return children.size() == 1 ? children[0] : nullptr;
}

// Consider's tests for the one collider of each side, the exact one spared by the leeway.
bool ContactTracker::MovingPair(const PhysicsScene& scene, Record& r, const ColliderEntry& a, const ColliderEntry& b,
                                std::uint64_t sync) {
    if (!(a.state.trigger || b.state.trigger) || !(a.attached || b.attached)) return false;
    if (!scene.LayersCollide(a.state.layer, b.state.layer)) return false;
    btTransform worked[2];
    const btTransform& pa = a.object ? a.object->getWorldTransform() : (worked[0] = scene.WorldPose(a));
    const btTransform& pb = b.object ? b.object->getWorldTransform() : (worked[1] = scene.WorldPose(b));
    if (HoldsMoving(r, a, pa, b, pb)) return r.memo & 1;
    return Measure(r, a, pa, b, pb, sync);
}

ContactTracker::Record* ContactTracker::NewRecord(btBroadphasePair& pair) {
    Record* id;
    if (freeRecords_.empty()) {
        id = &records_.emplace_back();
    } else {
        id = freeRecords_.back();
        freeRecords_.pop_back();
        *id = Record{};
    }
    pair.m_internalInfo1 = id;
    id->seen = walks_;
    // Whether a side can stand still is fixed while its Bullet object lasts: a collider that
    // comes to move with a dynamic body, or leaves one, gets a new object and new pairs.
    auto still = [](ColliderEntry* e) { return e && e->object && !(e->attached && e->attached->dynamic); };
    ColliderEntry* x = PhysicsScene::SingleOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    ColliderEntry* y = PhysicsScene::SingleOf(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (still(x) && still(y)) {
        Record& r = *id;
        r.xs = x->change;
        r.ys = y->change;
        r.yFirst = x->serial > y->serial;
        r.key = r.yFirst ? KeyOf(y->serial, x->serial, true) : KeyOf(x->serial, y->serial, true);
        // `at` stays 0, before any placed collider's change: the first walk reads it.
    }
    return id;
}

inline void ContactTracker::Reread(Record& r, const btBroadphasePair& pair, std::uint64_t sync) {
    const ColliderEntry& x = *r.xs->entry;
    const ColliderEntry& y = *r.ys->entry;
    r.at = sync;
    r.layerX = x.state.layer;
    r.layerY = y.state.layer;
    // Only a trigger collider's own object carries the flag (SetTrigger); the broadphase
    // keeps pairs a little apart too, which their bounds tell; triggers need a rigid body on
    // one side.
    r.candidate = ((x.object->getCollisionFlags() | y.object->getCollisionFlags()) &
                   btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
                  BoundsMeet(*pair.m_pProxy0, *pair.m_pProxy1) && (x.state.trigger || y.state.trigger) &&
                  (x.attached || y.attached);
}

// Records whose pairs are gone are found by not having been walked: once they are many, they
// are taken back. Which ones the walk met is marked only then, from the pairs that point at them.
void ContactTracker::Reclaim(std::uint32_t walked, btBroadphasePair* pairs,
                             const std::vector<std::uint64_t>& triggers) {
    if (records_.size() - freeRecords_.size() <= walked + walked / 8 + 32) return;
    for (std::size_t w = 0; w < triggers.size(); ++w)
        for (std::uint64_t bits = triggers[w]; bits; bits &= bits - 1)
            static_cast<Record*>(pairs[w * 64 + std::size_t(std::countr_zero(bits))].m_internalInfo1)->seen = walks_;
    for (Record& r : records_) {
        if (r.seen == walks_ || r.seen == 0) continue;
        r.seen = 0;  // free
        freeRecords_.push_back(&r);
    }
}

std::uint32_t ContactTracker::Open(Key key, ColliderEntry* a, ColliderEntry* b, Record* owner) {
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = std::uint32_t(pairOf_.size());
        pairOf_.emplace_back();
        seenAt_.push_back(0);
        ownerOf_.push_back(nullptr);
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    pairOf_[slot] = {key, a, b, nullptr};
    seenAt_[slot] = updates_;
    ownerOf_[slot] = owner;
    fresh_.push_back(slot);
    return slot;
}

std::uint32_t ContactTracker::Admit(Key key, ColliderEntry* lo, ColliderEntry* hi, Record* owner, bool& opened) {
    std::uint32_t slot = index_.Find(key);
    if (slot != PairIndex::kNone) {
        ownerOf_[slot] = owner;
    } else if (Ready(*lo) && Ready(*hi)) {
        slot = Open(key, lo, hi, owner);
        opened = true;
    }
    return slot;
}

inline void ContactTracker::Consider(const PhysicsScene& scene, std::uint64_t& memo, ColliderEntry& a, ColliderEntry& b,
                                     std::uint64_t sync, std::vector<Pair>& found) {
    // Triggers need a rigid body on one side.
    if (!(a.state.trigger || b.state.trigger) || !(a.attached || b.attached)) return;
    if (!scene.LayersCollide(a.state.layer, b.state.layer)) return;
    if (!Touching(scene, memo, a, b, sync)) return;
    ColliderEntry* lo = &a;
    ColliderEntry* hi = &b;
    if (lo->serial > hi->serial) std::swap(lo, hi);
    found.push_back({KeyOf(lo->serial, hi->serial, true), lo, hi, nullptr});
}

// Trigger pairs: every broadphase pair with a trigger on one side, tested exactly.
void ContactTracker::CollectTriggers(PhysicsScene& scene) {
    btBroadphasePairArray& pairs = scene.world().getPairCache()->getOverlappingPairArray();
    const std::uint64_t sync = scene.syncs();
    const std::uint64_t heard = heardAt_ + 1;
    ++walks_;
    const std::uint64_t now = updates_;
    // What a record holds was found under the last step's hearers and layer matrix.
    const bool afresh = heard != heardWalked_ || scene.layerRowsChanges() != rowsWalked_;
    heardWalked_ = heard;
    rowsWalked_ = scene.layerRowsChanges();
    const int count = pairs.size();
    // Written over last step's lists: most broadphase pairs give one trigger pair at most,
    // and the vector's own push is not inlined.
    order_.resize(std::size_t(count));
    stays_.resize(std::size_t(count));
    // Every pair listed is an enter, a stay or a quiet stay: the quiet ones are counted at the end.
    std::uint32_t n = 0, staying = 0;
    std::uint32_t* order = order_.data();
    std::uint32_t* stays = stays_.data();
    // Taken again where the list grows.
    std::uint64_t* seen = seenAt_.data();
    // A trigger pair that was active before this step.
    auto stay = [&](std::uint32_t slot, bool q) __attribute__((always_inline)) {
        seen[slot] = now;
        if (!q) stays[staying++] = n;
        order[n++] = slot;
    };
    // A trigger pair found by its tests: its slot, or none while it waits for its hearers'
    // start steps. What the walk writes stays out of calls' reach, in registers.
    auto match = [&](Key key, ColliderEntry* lo, ColliderEntry* hi, bool q, Record* owner)
                     __attribute__((always_inline)) {
        bool opened = false;
        const std::uint32_t slot = Admit(key, lo, hi, owner, opened);
        if (opened) {
            seen = seenAt_.data();
            enters_.push_back(std::uint32_t(n));
            order[n++] = slot;
        } else if (slot != PairIndex::kNone) {
            stay(slot, q);
        }
        return slot;
    };
    // A pair with no trigger on a side gives no trigger pair, however its sides move: most of
    // the crowd's pairs are a person's capsule beside the cabin's solid colliders.
    const std::vector<std::uint64_t>& triggers =
        static_cast<const LayeredBroadphase*>(scene.world().getBroadphase())->Pairs().WithTrigger();
    std::uint32_t walked = 0;
    // The array does not move during the walk: its data is read through a pointer held apart
    // from what the walk writes.
    btBroadphasePair* const pairData = count ? &pairs[0] : nullptr;
    // Two walks, the one after a change of hearers or layer matrix taking no pair as it was.
    auto walkPairs = [&](auto afreshWalk) __attribute__((always_inline)) {
        constexpr bool kAfresh = decltype(afreshWalk)::value;
        btBroadphasePair* word = pairData;
        for (std::size_t w = 0; w < triggers.size(); ++w, word += 64) {
            walked += std::uint32_t(std::popcount(triggers[w]));
            for (std::uint64_t bits = triggers[w]; bits; bits &= bits - 1) {
                const std::size_t at = std::size_t(std::countr_zero(bits));
                btBroadphasePair& pair = word[at];
                auto* id = static_cast<Record*>(pair.m_internalInfo1);
                if (!id) id = NewRecord(pair);
                Record& r = *id;
                if (const ChangeStamp* xs = r.xs) {
                    const ChangeStamp* ys = r.ys;
                    // Of two colliders that stood still, every test gives what it gave.
                    if (!kAfresh && xs->at <= r.stable && ys->at <= r.stable) {
                        if (r.act != PairIndex::kNone) stay(r.act, r.quiet);
                        continue;
                    }
                    ColliderEntry* x = xs->entry;
                    ColliderEntry* y = ys->entry;
                    const std::uint64_t changed = std::max(xs->at, ys->at);
                    if (changed > r.at) Reread(r, pair, sync);
                    std::uint64_t stable = r.at;
                    bool touching = false;
                    if (r.candidate && scene.LayersCollide(r.layerX, r.layerY)) {
                        // The exact test's answer holds while neither moved since it (Touching, for
                        // two colliders that can stand still), and while they moved less than its
                        // leeway.
                        if (r.memo && changed <= (r.memo >> 1) - 1) {
                            touching = r.memo & 1;
                        } else if (Holds(r, *x, *y)) {
                            touching = r.memo & 1;
                            r.memo = ((sync + 1) << 1) | std::uint64_t(touching);
                        } else {
                            touching = Measure(r, *x, x->object->getWorldTransform(), *y,
                                               y->object->getWorldTransform(), sync);
                        }
                        stable = std::min(stable, (r.memo >> 1) - 1);
                    }
                    if (!touching) {
                        r.act = PairIndex::kNone;
                    } else {
                        // Whether anyone hears its stays, asked again only once a hearer comes or goes.
                        if (r.heardAt != heard) {
                            r.heardAt = heard;
                            r.quiet = Unheard(*x) && Unheard(*y);
                        }
                        if (r.act != PairIndex::kNone) stay(r.act, r.quiet);
                        else if ((r.act = match(r.key, r.yFirst ? y : x, r.yFirst ? x : y, r.quiet, id)) ==
                                 PairIndex::kNone)
                            stable = 0;  // waiting: looked at again next step
                    }
                    r.stable = stable;
                    continue;
                }
                const btBroadphaseProxy* p0 = pair.m_pProxy0;
                const btBroadphaseProxy* p1 = pair.m_pProxy1;
                auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
                auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
                // Only a trigger collider's own object carries the flag (SetTrigger).
                if (!((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
                    continue;
                // The broadphase keeps pairs a little apart too; their bounds tell.
                if (!BoundsMeet(*p0, *p1)) continue;
                // A body's colliders may give several pairs; every other pair one at most, which
                // the room of one per broadphase pair left holds.
                std::size_t most = 1;
                for (const btCollisionObject* o : {o0, o1})
                    if (!PhysicsScene::SingleOf(o) && o->getUserIndex() == PhysicsScene::kBodyTag)
                        most *= static_cast<const BodyEntry*>(o->getUserPointer())->children.size();
                if (n + most + (std::size_t(count) - (w * 64 + at)) > order_.size()) {
                    order_.resize(2 * order_.size() + most + 16);
                    stays_.resize(order_.size());
                    order = order_.data();
                    stays = stays_.data();
                }
                if (ColliderEntry* a = Sole(o0); a)
                    if (ColliderEntry* b = Sole(o1); b) {
                        if (MovingPair(scene, r, *a, *b, sync)) {
                            if (a->serial > b->serial) std::swap(a, b);
                            match(KeyOf(a->serial, b->serial, true), a, b, false, nullptr);
                        }
                        continue;
                    }
                loose_.clear();
                PhysicsScene::ForEachColliderOf(o0, [&, &memo = r.memo](ColliderEntry& a) {
                    PhysicsScene::ForEachColliderOf(
                        o1, [&](ColliderEntry& b) { Consider(scene, memo, a, b, sync, loose_); });
                });
                for (const Pair& p : loose_) match(p.key, p.a, p.b, false, nullptr);
            }
        }
    };
    if (afresh)
        walkPairs(std::true_type{});
    else
        walkPairs(std::false_type{});
    listed_ = listedTriggers_ = n;
    staying_ = staying;
    quiet_ = n - staying - std::uint32_t(enters_.size());
    Reclaim(walked, pairData, triggers);
}

// Solid pairs (one side a dynamic body): Bullet's contact points, kept while in contact.
// Only trigger pairs are heard in the active list's order, so the contacts that were active
// go to the list as their points are met, and only the new ones are put in order.
void ContactTracker::CollectContacts(PhysicsScene& scene) {
    contactsFound_.clear();
    order_.resize(listed_);
    btDispatcher* dispatcher = scene.world().getDispatcher();
    int manifolds = dispatcher->getNumManifolds();
    auto entry = [&](const btCollisionObject* o, int child) {
        ColliderEntry* e = PhysicsScene::SingleOf(o);
        return e ? e : scene.EntryOf(o, child);
    };
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            ColliderEntry* e0 = entry(m->getBody0(), p.m_index0);
            ColliderEntry* e1 = entry(m->getBody1(), p.m_index1);
            if (!e0 || !e1 || e0 == e1 || e0->state.trigger || e1->state.trigger) continue;
            if (!scene.LayersCollide(e0->state.layer, e1->state.layer)) continue;
            if (e0->serial > e1->serial) std::swap(e0, e1);
            const Key key = KeyOf(e0->serial, e1->serial, false);
            // A body's colliders meet through several points and manifolds: once is enough.
            if (std::uint32_t slot = index_.Find(key); slot != PairIndex::kNone) {
                if (seenAt_[slot] == updates_) continue;
                seenAt_[slot] = updates_;
                ownerOf_[slot] = nullptr;
                order_.push_back(slot);
            } else {
                contactsFound_.push_back({key, e0, e1, m});
            }
        }
    }
    // New pairs are heard in the order of their keys, each with the first manifold found.
    if (contactsFound_.size() > 1) {
        std::stable_sort(contactsFound_.begin(), contactsFound_.end(),
                         [](const Pair& x, const Pair& y) { return x.key < y.key; });
        contactsFound_.erase(std::unique(contactsFound_.begin(), contactsFound_.end(),
                                         [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                             contactsFound_.end());
    }
    for (const Pair& p : contactsFound_) {
        if (!Ready(*p.a) || !Ready(*p.b)) continue;
        const std::uint32_t slot = Open(p.key, p.a, p.b, nullptr);
        contacts_.push_back({p, Describe(scene, p, true), Describe(scene, p, false)});
        order_.push_back(slot);
    }
    listed_ = std::uint32_t(order_.size());
}

void ContactTracker::Merge() {
    // A pair that ended is one of last step's that this step's list did not find: as many as
    // the list found fewer of them than there were. They are looked for in the order of last
    // step's list.
    // The trigger pairs lead each list, the contacts follow: each part is looked through only
    // as far as its own ended pairs go.
    const std::size_t endedTriggers = triggerPairs_ - (listedTriggers_ - enters_.size());
    const std::size_t ended = active_.size() - (listed_ - fresh_.size());
    auto drop = [&](auto from, auto to, std::size_t count) {
        for (auto slot = from; count && slot != to; ++slot) {
            if (seenAt_[*slot] == updates_) continue;
            const Pair& p = pairOf_[*slot];
            if (p.trigger()) exits_.push_back({p.a->collider, p.b->collider, BodyObject(*p.a), BodyObject(*p.b)});
            Drop(*slot);
            --count;
        }
    };
    drop(active_.begin(), active_.begin() + triggerPairs_, endedTriggers);
    drop(active_.begin() + triggerPairs_, active_.end(), ended - endedTriggers);
    triggerPairs_ = listedTriggers_;
    const bool room = index_.Holds(fresh_.size());
    if (room)
        for (std::uint32_t slot : fresh_) index_.Insert(pairOf_[slot].key, slot);
    order_.resize(listed_);
    stays_.resize(staying_);
    quietStays_ = quiet_;
    active_.swap(order_);
    handedOver_ = true;
    if (!room) Reindex();
}

// A record that held the slot looks at its pair afresh.
void ContactTracker::Drop(std::uint32_t slot) {
    index_.Erase(pairOf_[slot].key);
    freeSlots_.push_back(slot);
    if (Record* owner = std::exchange(ownerOf_[slot], nullptr)) {
        Record& r = *owner;
        if (r.act == slot) {
            r.act = PairIndex::kNone;
            r.stable = 0;
        }
    }
}

void ContactTracker::Reindex() {
    index_.Reset(active_.size());
    for (std::uint32_t slot : active_) index_.Insert(pairOf_[slot].key, slot);
}

// Exits first, so that moving from one zone into the next reads as leaving, then entering.
void ContactTracker::Dispatch() {
    std::uint64_t forgets = forgets_;
    auto live = [&](Key key) { return forgets == forgets_ || StillActive(key); };
    // Handlers may switch colliders off: their components stay valid to the end of the
    // frame, their entries only while the pair is listed, and the list may be copied (Forget),
    // so what a pair holds is read before anyone hears it.
    auto both = [&](const Pair& p, auto&& toA, auto&& toB) {
        const Key key = p.key;
        if (!live(key)) return;
        Collider& a = *p.a->collider;
        Collider& b = *p.b->collider;
        GameObject* bodyA = BodyObject(*p.a);
        GameObject* bodyB = BodyObject(*p.b);
        NotifySide(a, bodyA, [&](Component& c) { toA(c, b); });
        if (!live(key)) return;
        NotifySide(b, bodyB, [&](Component& c) { toB(c, a); });
    };
    auto enter = [](Component& c, Collider& other) { c.OnTriggerEnter(other); };
    auto stay = [&](const Pair& p) {
        const Key key = p.key;
        auto alive = [&] { return live(key); };
        // Nothing of a side is read once a handler has ended the pair: its entry may be gone.
        auto side = [&](ColliderEntry& self, Collider& other) {
            Stay(&self.collider->gameObject(), self.hearers, other, alive);
            if (!alive()) return;
            if (GameObject* body = BodyObject(self)) Stay(body, self.attached->hearers, other, alive);
        };
        ColliderEntry* a = p.a;
        ColliderEntry* b = p.b;
        if (!live(key)) return;
        Collider& ca = *a->collider;
        Collider& cb = *b->collider;
        side(*a, cb);
        if (!live(key)) return;
        side(*b, ca);
    };

    Send(exits_);
    for (std::uint32_t i : enters_) both(SentAt(i), enter, enter);
    for (const Contact& k : contacts_)
        both(k.pair, [&](Component& c, Collider&) { c.OnCollisionEnter(k.forA); },
             [&](Component& c, Collider&) { c.OnCollisionEnter(k.forB); });
    // A hearer that a handler adds may hear a pair that was quiet: the stays from there on
    // are listed again, quiet or not.
    for (std::size_t k = 0;;) {
        if (quietStays_ && changes_->stayHearers != heardAt_) {
            Restay(k ? stays_[k - 1] + 1 : 0);
            k = 0;
        }
        if (k == stays_.size()) break;
        stay(SentAt(stays_[k++]));
    }
    handedOver_ = false;
}

// Every trigger pair from `from` on in sent() that was active before this step, quiet or not.
void ContactTracker::Restay(std::uint32_t from) {
    const std::size_t count = sent().size();
    stays_.clear();
    auto e = std::lower_bound(enters_.begin(), enters_.end(), from);
    for (std::uint32_t i = from; i < count; ++i) {
        if (e != enters_.end() && *e == i) {
            ++e;
            continue;
        }
        if (SentAt(i).trigger()) stays_.push_back(i);
    }
    quietStays_ = 0;
}

std::vector<ContactTracker::Exit> ContactTracker::Forget(const ColliderEntry& e) {
    std::vector<Exit> exits;
    auto involved = [&](std::uint32_t slot) { return pairOf_[slot].a == &e || pairOf_[slot].b == &e; };
    auto first = std::find_if(active_.begin(), active_.end(), involved);
    if (first == active_.end()) return exits;
    if (handedOver_) {
        // The step's notifications are still going out from active_: they keep a copy.
        order_ = active_;
        handedOver_ = false;
    }
    auto kept = first;
    for (auto at = first; at != active_.end(); ++at) {
        if (!involved(*at)) {
            *kept++ = *at;
            continue;
        }
        if (const Pair& p = pairOf_[*at]; p.trigger()) {
            exits.push_back({p.a->collider, p.b->collider, BodyObject(*p.a), BodyObject(*p.b)});
            --triggerPairs_;
        }
        Drop(*at);
    }
    active_.erase(kept, active_.end());
    ++forgets_;
    return exits;
}

void ContactTracker::Send(const std::vector<Exit>& exits) {
    for (const Exit& x : exits) {
        Collider* a = x.a.get();
        Collider* b = x.b.get();
        if (!a || !b) continue;
        NotifySide(*a, x.bodyA.get(), [&](Component& c) { c.OnTriggerExit(*b); });
        NotifySide(*b, x.bodyB.get(), [&](Component& c) { c.OnTriggerExit(*a); });
    }
}

Collision ContactTracker::Describe(const PhysicsScene& scene, const Pair& p, bool forA) {
    const ColliderEntry& self = forA ? *p.a : *p.b;
    const ColliderEntry& other = forA ? *p.b : *p.a;
    Collision c;
    c.collider = other.collider;
    c.gameObject = &other.collider->gameObject();
    c.rigidbody = other.attached ? other.attached->rb : nullptr;
    c.relativeVelocity = FromBt(scene.VelocityAt(other) - scene.VelocityAt(self));
    const btPersistentManifold* m = p.manifold;
    for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        const ColliderEntry* e0 = scene.EntryOf(m->getBody0(), pt.m_index0);
        const ColliderEntry* e1 = scene.EntryOf(m->getBody1(), pt.m_index1);
        bool selfIs0 = e0 == &self && e1 == &other;
        if (!selfIs0 && !(e1 == &self && e0 == &other)) continue;
        // Bullet's normal points from body 1 to body 0.
        btVector3 normal = selfIs0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
        c.contacts.push_back({FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), FromBt(normal),
                              pt.getDistance()});
    }
    return c;
}

}  // namespace engine::physics_detail
