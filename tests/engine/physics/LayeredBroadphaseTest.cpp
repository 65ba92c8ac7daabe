// The layered broadphase walks Bullet's trees and its own by hand: checked against Bullet's
// plain broadphase (the pairs, in their order, which the solver depends on; the proxies a box
// meets, on the layers asked for) and against btRayAabb2 (which tree leaves a ray reaches).
// Its pair cache keeps which pairs hold a body, checked against the pair array.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <deque>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include "engine/physics/detail/LayeredBroadphase.h"

namespace physics_test {
namespace {

using engine::physics_detail::LayeredBroadphase;

constexpr int kBodyTag = 2;

struct Box {
    btVector3 lo, hi;
};

Box Around(const btVector3& centre, const btVector3& half) { return {centre - half, centre + half}; }

// The pairs as the cache lists them, by the proxies' ids.
std::vector<std::pair<int, int>> Pairs(btBroadphaseInterface& b) {
    std::vector<std::pair<int, int>> out;
    const btBroadphasePairArray& pairs = b.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) out.emplace_back(pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId);
    return out;
}

// The proxies under each of Bullet's stages, by id, in list order (which says what goes to
// its fixed tree when), and its count of moves.
std::pair<std::vector<std::vector<int>>, unsigned> Stages(const btDbvtBroadphase& b) {
    std::vector<std::vector<int>> stages;
    for (const btDbvtProxy* root : b.m_stageRoots) {
        stages.emplace_back();
        for (const btDbvtProxy* p = root; p; p = p->links[1]) stages.back().push_back(p->m_uniqueId);
    }
    return {stages, b.m_updates_call};
}

// Both broadphases' pair search of a step, which leaves the same pairs (given) and stages.
testing::AssertionResult SearchBoth(btDbvtBroadphase& plain, LayeredBroadphase& layered,
                                    std::vector<std::pair<int, int>>& pairs) {
    plain.calculateOverlappingPairs(nullptr);
    layered.calculateOverlappingPairs(nullptr);
    pairs = Pairs(plain);
    if (pairs != Pairs(layered)) return testing::AssertionFailure() << "other pairs";
    if (Stages(plain) != Stages(layered)) return testing::AssertionFailure() << "other stages";
    return testing::AssertionSuccess();
}

// The proxies a box test offers, by id, in order.
struct Offered : btBroadphaseAabbCallback {
    std::vector<int> ids;
    bool process(const btBroadphaseProxy* p) override {
        ids.push_back(p->m_uniqueId);
        return true;
    }
    std::vector<int> Sorted() {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// The leaves a ray looks at, in any order.
struct Visits : btCollisionWorld::RayResultCallback {
    std::vector<int> ids;
    bool needsCollision(btBroadphaseProxy* p) const override {
        const_cast<Visits*>(this)->ids.push_back(p->m_uniqueId);
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

// Whether btRayAabb2 lets the ray from..to reach the box.
bool SlabsLetThrough(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi) {
    btVector3 dir = (to - from).normalized();
    btVector3 inverse(dir[0] == 0 ? BT_LARGE_FLOAT : 1 / dir[0], dir[1] == 0 ? BT_LARGE_FLOAT : 1 / dir[1],
                      dir[2] == 0 ? BT_LARGE_FLOAT : 1 / dir[2]);
    unsigned signs[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    btVector3 bounds[2] = {lo, hi};
    btScalar tmin = 1;
    return btRayAabb2(from, inverse, signs, bounds, tmin, 0, dir.dot(to - from));
}

// The proxies a ray on the mask's layers looks at, by id, sorted.
std::vector<int> Looked(const LayeredBroadphase& b, const btVector3& from, const btVector3& to, std::uint32_t mask) {
    Visits visits;
    b.RayTest(from, to, mask, visits, false);
    std::sort(visits.ids.begin(), visits.ids.end());
    return visits.ids;
}

// Whether a query on the mask's layers must offer the proxy: on them, a body, or on several.
bool Asked(const btBroadphaseProxy* p, std::uint32_t mask) {
    auto group = std::uint32_t(p->m_collisionFilterGroup);
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return o->getUserIndex() == kBodyTag || std::popcount(group) != 1 || (group & mask);
}

// Boxes that walk, stand still for a while (and so move to Bullet's fixed tree), now and
// then jump far (a move out of the old bounds) or change layer, in both broadphases alike.
// Some refuse pairs with a layer, which the pair searches of their moves offer again and again.
// Between moves, boxes and rays on some layers are asked for: a box gets exactly those of
// Bullet's box test that are on them, or are bodies or on several layers (which may hold
// colliders on any); a ray looks at exactly those whose bounds the slab test lets it reach.
TEST(LayeredBroadphaseTest, MovesFindBulletsPairsInBulletsOrderAndQueriesTheRightProxies) {
    btDbvtBroadphase plain;
    LayeredBroadphase layered(kBodyTag);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-6, 6), step(-0.08f, 0.08f), size(0.1f, 0.6f);
    constexpr int kCount = 80;
    std::vector<btCollisionObject> objects(kCount);
    std::vector<btVector3> centres, halves;
    std::vector<btBroadphaseProxy*> a, b;
    for (int i = 0; i < kCount; ++i) {
        objects[std::size_t(i)].setUserIndex(i % 5 == 0 ? kBodyTag : 1);
        centres.emplace_back(place(random), place(random) * 0.2f, place(random));
        halves.emplace_back(size(random), size(random), size(random));
        Box box = Around(centres.back(), halves.back());
        int group = i % 7 == 3 ? 0b101 : 1 << (i % 3), mask = i % 4 == 1 ? ~0b10 : -1;
        a.push_back(plain.createProxy(box.lo, box.hi, BOX_SHAPE_PROXYTYPE, &objects[std::size_t(i)], group, mask, nullptr));
        b.push_back(layered.createProxy(box.lo, box.hi, BOX_SHAPE_PROXYTYPE, &objects[std::size_t(i)], group, mask, nullptr));
    }
    ASSERT_EQ(Pairs(plain), Pairs(layered));
    std::size_t most = 0, boxesMet = 0, raysMet = 0, regroups = 0;
    for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < kCount; ++i) {
            // A third of them rest in turns of 40 frames, half of those told the same bounds
            // again; one in 50 moves jumps.
            btVector3& c = centres[std::size_t(i)];
            if ((i + frame / 40) % 3 == 0) {
                if (i % 2 == 0) continue;
                Box same = Around(c, halves[std::size_t(i)]);
                plain.setAabb(a[std::size_t(i)], same.lo, same.hi, nullptr);
                layered.setAabb(b[std::size_t(i)], same.lo, same.hi, nullptr);
                continue;
            }
            // Now and then one that moves goes to another layer first.
            if (random() % 200 == 0) {
                int group = 1 << int(random() % 3);
                a[std::size_t(i)]->m_collisionFilterGroup = b[std::size_t(i)]->m_collisionFilterGroup = group;
                layered.Regroup(b[std::size_t(i)]);
                ++regroups;
            }
            bool jump = random() % 50 == 0;
            c = jump ? btVector3(place(random), c.y(), place(random)) : c + btVector3(step(random), 0, step(random));
            Box box = Around(c, halves[std::size_t(i)]);
            plain.setAabb(a[std::size_t(i)], box.lo, box.hi, nullptr);
            layered.setAabb(b[std::size_t(i)], box.lo, box.hi, nullptr);
        }
        std::vector<std::pair<int, int>> expected;
        ASSERT_TRUE(SearchBoth(plain, layered, expected)) << "frame " << frame;
        most = std::max(most, expected.size());
        // Asked after the pairs, and again after more moves that no pair search followed.
        for (int ask = 0; ask < 2; ++ask) {
            const std::uint32_t mask = 1u + std::uint32_t(random() % 7);
            Box box = Around(btVector3(place(random), 0, place(random)), btVector3(1.5f, 1, 1.5f));
            Offered all, asked;
            layered.aabbTest(box.lo, box.hi, all);
            layered.AabbTest(box.lo, box.hi, mask, asked);
            std::vector<int> want;
            for (int id : all.Sorted()) {
                auto it = std::find_if(b.begin(), b.end(), [&](btBroadphaseProxy* p) { return p->m_uniqueId == id; });
                ASSERT_NE(it, b.end());
                if (Asked(*it, mask)) want.push_back(id);
            }
            ASSERT_EQ(want, asked.Sorted()) << "frame " << frame << ", ask " << ask << ", mask " << mask;
            boxesMet += want.size();
            // Level through the boxes' middle height, so that most rays reach some.
            const btVector3 from(place(random), 0, place(random)), to(place(random), 0, place(random));
            std::vector<int> reached;
            for (btBroadphaseProxy* p : b)
                if (Asked(p, mask) && SlabsLetThrough(from, to, p->m_aabbMin, p->m_aabbMax))
                    reached.push_back(p->m_uniqueId);
            std::sort(reached.begin(), reached.end());
            ASSERT_EQ(reached, Looked(layered, from, to, mask)) << "frame " << frame << ", ask " << ask;
            raysMet += reached.size();
            int i = int(random() % kCount);
            btVector3& c = centres[std::size_t(i)];
            c += btVector3(step(random) * 4, 0, step(random) * 4);
            Box moved = Around(c, halves[std::size_t(i)]);
            plain.setAabb(a[std::size_t(i)], moved.lo, moved.hi, nullptr);
            layered.setAabb(b[std::size_t(i)], moved.lo, moved.hi, nullptr);
        }
    }
    EXPECT_GT(most, 20u);  // the walk made pairs to compare
    EXPECT_GT(boxesMet, 300u);  // and the boxes proxies to offer
    EXPECT_GT(raysMet, 300u);   // the rays proxies to look at
    EXPECT_GT(regroups, 20u);
    for (int i = 0; i < kCount; ++i) {
        plain.destroyProxy(a[std::size_t(i)], nullptr);
        layered.destroyProxy(b[std::size_t(i)], nullptr);
    }
}

// Walkers pass slowly along rows of resting boxes (Bullet's fixed tree), so that a walker's
// pair search keeps meeting the same few, now and then several new ones at once. Walkers pause
// long enough to go to the fixed tree themselves and set off again; resting boxes near them
// are taken away and put back, some a little off, and some walkers too. Some resting boxes
// refuse the walkers' layer. Pairs and stages stay Bullet's, in its order, at every step.
TEST(LayeredBroadphaseTest, WalkersAmongRestingBoxesFindBulletsPairsInBulletsOrder) {
    btDbvtBroadphase plain;
    LayeredBroadphase layered(kBodyTag);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> wobble(-0.01f, 0.01f), off(-0.1f, 0.1f);
    std::deque<btCollisionObject> objects;
    struct Both {
        btBroadphaseProxy *plain = nullptr, *layered = nullptr;
        btVector3 centre, half;
    };
    auto create = [&](Both& b, int group, int mask) {
        objects.emplace_back().setUserIndex(group == 1 ? kBodyTag : 1);
        Box box = Around(b.centre, b.half);
        b.plain = plain.createProxy(box.lo, box.hi, BOX_SHAPE_PROXYTYPE, &objects.back(), group, mask, nullptr);
        b.layered = layered.createProxy(box.lo, box.hi, BOX_SHAPE_PROXYTYPE, &objects.back(), group, mask, nullptr);
    };
    auto destroy = [&](Both& b) {
        plain.destroyProxy(b.plain, nullptr);
        layered.destroyProxy(b.layered, nullptr);
    };
    auto move = [&](Both& b) {
        Box box = Around(b.centre, b.half);
        plain.setAabb(b.plain, box.lo, box.hi, nullptr);
        layered.setAabb(b.layered, box.lo, box.hi, nullptr);
    };
    constexpr int kRows = 8, kSeats = 14, kWalkers = 12;
    auto seatMask = [](int k) { return k % 9 == 4 ? ~1 : -1; };
    std::vector<Both> seats(kRows * kSeats), walkers(kWalkers);
    for (int k = 0; k < kRows * kSeats; ++k) {
        seats[std::size_t(k)].centre = btVector3(float(k % kSeats) * 0.45f, 0, float(k / kSeats) * 0.9f);
        seats[std::size_t(k)].half = btVector3(0.2f, 0.3f, 0.2f);
        create(seats[std::size_t(k)], 2 << (k % 2), seatMask(k));
    }
    for (int w = 0; w < kWalkers; ++w) {
        walkers[std::size_t(w)].centre = btVector3(float(w) * 0.5f, 0, float(w % kRows) * 0.9f + 0.45f);
        walkers[std::size_t(w)].half = btVector3(0.25f, 0.5f, 0.25f);
        create(walkers[std::size_t(w)], 1, -1);
    }
    std::size_t most = 0, arrivals = 0, replaced = 0;
    std::vector<std::pair<int, int>> held;
    for (int frame = 0; frame < 400; ++frame) {
        for (int w = 0; w < kWalkers; ++w) {
            if ((frame + 7 * w) % 60 < 8) continue;  // a pause: off to the fixed tree
            Both& b = walkers[std::size_t(w)];
            const float speed = 0.02f + 0.004f * float(w % 4);
            b.centre += btVector3((w + w / kRows) % 2 ? speed : -speed, 0, wobble(random));  // some cross
            if (b.centre.x() > 6.5f) b.centre.setX(-0.5f);
            if (b.centre.x() < -0.5f) b.centre.setX(6.5f);
            move(b);
        }
        if (frame % 5 == 2) {  // a resting box near a walker goes, and comes back a little off
            Both& near = walkers[std::size_t(random() % kWalkers)];
            auto it = std::min_element(seats.begin(), seats.end(), [&](const Both& x, const Both& y) {
                return (x.centre - near.centre).length2() < (y.centre - near.centre).length2();
            });
            destroy(*it);
            it->centre += btVector3(off(random), 0, off(random));
            const int k = int(it - seats.begin());
            create(*it, 2 << (k % 2), seatMask(k));
            ++replaced;
        }
        if (frame % 37 == 20) {
            Both& b = walkers[std::size_t(random() % kWalkers)];
            destroy(b);
            create(b, 1, -1);
        }
        std::vector<std::pair<int, int>> expected;
        ASSERT_TRUE(SearchBoth(plain, layered, expected)) << "frame " << frame;
        most = std::max(most, expected.size());
        std::sort(expected.begin(), expected.end());
        for (const auto& pair : expected) arrivals += !std::binary_search(held.begin(), held.end(), pair);
        held = expected;
    }
    EXPECT_GT(most, 40u);
    EXPECT_GT(arrivals, 500u);
    EXPECT_GT(replaced, 50u);
    for (Both& b : seats) destroy(b);
    for (Both& b : walkers) destroy(b);
}

// A pair's algorithm that logs, as it goes, which pair it was made for.
struct Logged : btCollisionAlgorithm {
    Logged(std::pair<int, int> ids, std::vector<std::pair<int, int>>& log) : ids(ids), log(log) {}
    ~Logged() override { log.push_back(ids); }
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*, const btDispatcherInfo&,
                          btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}
    std::pair<int, int> ids;
    std::vector<std::pair<int, int>>& log;
};

// Bullet destroys an algorithm in place and hands the dispatcher its memory.
struct Freeing : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    void freeCollisionAlgorithm(void* ptr) override { ::operator delete(ptr); }
};

// The cache's record of which pairs have a body on a side, and which on both, is the pair
// array's, slot for slot in its order, as pairs come (moves), and go: from the middle or the end
// of the array, by Bullet's clean-up after moves or with a proxy that goes. A proxy goes as its
// object leaves a world (its pairs' algorithms freed, then the proxy destroyed) or is destroyed
// at once, and leaves the pairs, and frees their algorithms, in the order Bullet's cache does.
TEST(LayeredBroadphaseTest, TheBodyPairsAreThePairArraysOwnInItsOrder) {
    btDefaultCollisionConfiguration config;
    Freeing dispatcher(&config);
    btDbvtBroadphase plain;
    LayeredBroadphase layered(kBodyTag);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(-4, 4), step(-0.15f, 0.15f);
    constexpr int kCount = 60;
    std::vector<btCollisionObject> objects(kCount);
    std::vector<btVector3> centres;
    std::vector<btBroadphaseProxy*> proxies, plainProxies;
    const btVector3 half(0.4f, 0.4f, 0.4f);
    auto create = [&](int i) {
        Box box = Around(centres[std::size_t(i)], half);
        proxies[std::size_t(i)] =
            layered.createProxy(box.lo, box.hi, BOX_SHAPE_PROXYTYPE, &objects[std::size_t(i)], 1, -1, nullptr);
        plainProxies[std::size_t(i)] =
            plain.createProxy(box.lo, box.hi, BOX_SHAPE_PROXYTYPE, &objects[std::size_t(i)], 1, -1, nullptr);
    };
    for (int i = 0; i < kCount; ++i) {
        objects[std::size_t(i)].setUserIndex(i % 3 == 0 ? kBodyTag : 1);
        centres.emplace_back(place(random), 0, place(random));
        proxies.push_back(nullptr);
        plainProxies.push_back(nullptr);
        create(i);
    }
    std::vector<std::pair<int, int>> plainLog, layeredLog;
    auto equip = [](btBroadphaseInterface& broadphase, std::vector<std::pair<int, int>>& log) {
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            if (!pairs[i].m_algorithm)
                pairs[i].m_algorithm = new Logged({pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId}, log);
    };
    auto isBody = [](const btBroadphaseProxy* p) {
        return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex() == kBodyTag;
    };
    std::size_t withBody = 0, ofBodies = 0;
    auto check = [&](int frame, const char* when) {
        const btBroadphasePairArray& pairs = layered.getOverlappingPairCache()->getOverlappingPairArray();
        std::vector<int> wantWith, wantOf, gotWith, gotOf;
        for (int i = 0; i < pairs.size(); ++i) {
            const bool a = isBody(pairs[i].m_pProxy0), b = isBody(pairs[i].m_pProxy1);
            if (a || b) wantWith.push_back(i);
            if (a && b) wantOf.push_back(i);
        }
        layered.Pairs().ForEachWithBody([&](int slot) { gotWith.push_back(slot); });
        layered.Pairs().ForEachOfBodies([&](int slot) { gotOf.push_back(slot); });
        ASSERT_EQ(wantWith, gotWith) << "frame " << frame << ", " << when;
        ASSERT_EQ(wantOf, gotOf) << "frame " << frame << ", " << when;
        withBody += wantWith.size();
        ofBodies += wantOf.size();
    };
    std::size_t destroyed = 0, freedAtOnce = 0;
    for (int frame = 0; frame < 200; ++frame) {
        for (int i = 0; i < kCount; ++i) {
            btVector3& c = centres[std::size_t(i)];
            c = random() % 40 == 0 ? btVector3(place(random), 0, place(random)) : c + btVector3(step(random), 0, step(random));
            Box box = Around(c, half);
            layered.setAabb(proxies[std::size_t(i)], box.lo, box.hi, &dispatcher);
            plain.setAabb(plainProxies[std::size_t(i)], box.lo, box.hi, &dispatcher);
        }
        layered.calculateOverlappingPairs(&dispatcher);
        plain.calculateOverlappingPairs(&dispatcher);
        check(frame, "after the pair search");
        equip(layered, layeredLog);
        equip(plain, plainLog);
        for (bool cleanFirst : {true, false}) {
            int i = int(random() % kCount);
            if (cleanFirst) {
                layered.getOverlappingPairCache()->cleanProxyFromPairs(proxies[std::size_t(i)], &dispatcher);
                plain.getOverlappingPairCache()->cleanProxyFromPairs(plainProxies[std::size_t(i)], &dispatcher);
                ASSERT_EQ(plainLog, layeredLog) << "frame " << frame << ", cleaned";
            }
            const std::size_t freed = plainLog.size();
            layered.destroyProxy(proxies[std::size_t(i)], &dispatcher);
            plain.destroyProxy(plainProxies[std::size_t(i)], &dispatcher);
            check(frame, "after a proxy went");
            ASSERT_EQ(Pairs(plain), Pairs(layered)) << "frame " << frame;
            ASSERT_EQ(plainLog, layeredLog) << "frame " << frame;
            if (!cleanFirst) freedAtOnce += plainLog.size() - freed;
            create(i);
            ++destroyed;
        }
    }
    EXPECT_GT(withBody, 2000u);  // pairs enough to keep track of
    EXPECT_GT(ofBodies, 300u);
    EXPECT_GT(destroyed, 300u);
    EXPECT_GT(freedAtOnce, 300u);  // algorithms freed by a proxy's own destruction
    for (btBroadphaseProxy* p : proxies) layered.destroyProxy(p, &dispatcher);
    for (btBroadphaseProxy* p : plainProxies) plain.destroyProxy(p, &dispatcher);
    EXPECT_EQ(plainLog, layeredLog);
    EXPECT_EQ(layered.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    int left = 0;
    layered.Pairs().ForEachWithBody([&](int) { ++left; });
    EXPECT_EQ(left, 0);
}

// A box that moved a little (so Bullet's leaf reaches past its bounds) and then went to another
// layer is offered, as it stands still, to a box that meets only that margin, as Bullet
// offers it.
TEST(LayeredBroadphaseTest, ARegroupedBoxStandingStillIsOfferedWhereBulletsLeafReaches) {
    LayeredBroadphase layered(kBodyTag);
    btCollisionObject object;
    object.setUserIndex(1);
    const btVector3 half(0.5f, 0.5f, 0.5f);
    Box start = Around(btVector3(0, 0, 0), half), moved = Around(btVector3(0.3f, 0, 0), half);
    btBroadphaseProxy* p = layered.createProxy(start.lo, start.hi, BOX_SHAPE_PROXYTYPE, &object, 1, -1, nullptr);
    layered.setAabb(p, moved.lo, moved.hi, nullptr);
    layered.calculateOverlappingPairs(nullptr);
    p->m_collisionFilterGroup = 2;
    layered.Regroup(p);
    const btDbvtVolume& leaf = static_cast<btDbvtProxy*>(p)->leaf->volume;
    ASSERT_GT(leaf.Maxs().x(), moved.hi.x());
    Box margin = Around(btVector3((moved.hi.x() + leaf.Maxs().x()) / 2, 0, 0), btVector3(1e-3f, 0.1f, 0.1f));
    Offered all, asked;
    layered.aabbTest(margin.lo, margin.hi, all);
    layered.AabbTest(margin.lo, margin.hi, 2, asked);
    EXPECT_EQ(all.Sorted(), std::vector<int>{p->m_uniqueId});
    EXPECT_EQ(asked.Sorted(), all.Sorted());
    layered.destroyProxy(p, nullptr);
}

TEST(LayeredBroadphaseTest, ARayLooksAtTheBoxesBulletsSlabTestLetThrough) {
    LayeredBroadphase layered(kBodyTag);
    // A grid of unit boxes on two layers, faces touching, and one flat box lying in a plane.
    std::vector<Box> boxes;
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z) boxes.push_back({btVector3(x, 0, z), btVector3(x + 1, 1, z + 1)});
    boxes.push_back({btVector3(-3, 2, -3), btVector3(3, 2, 3)});
    std::vector<btCollisionObject> objects(boxes.size());
    std::vector<btBroadphaseProxy*> proxies;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        proxies.push_back(layered.createProxy(boxes[i].lo, boxes[i].hi, BOX_SHAPE_PROXYTYPE, &objects[i],
                                              1 << (i % 2), -1, nullptr));
    struct Ray {
        btVector3 from, to;
        bool reaches;  // whether the slab test lets it reach any box
    };
    const Ray rays[] = {
        {{-4, 0.5f, 0.5f}, {4, 0.5f, 0.5f}, true},       // along x, through a row of boxes
        {{4, 0.5f, 0.5f}, {-4, 0.5f, 0.5f}, true},       // the other way
        {{0, 0.5f, -4}, {0, 0.5f, 4}, true},             // along the faces two columns share
        {{0.5f, 5, 0.5f}, {0.5f, -5, 0.5f}, true},       // straight down through the flat box
        {{-4, 2, -4}, {4, 2, 4}, false},                 // in the flat box's plane: its slab is a point
        {{-3, 1, -3}, {3, 1, 3}, false},                 // along the boxes' top faces, diagonally
        {{0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, true},  // short, from inside a box
        {{-2.5f, 3, -2.5f}, {2.5f, -1, 2.5f}, true},     // slanting down through both layers
        {{-4, 0.5f, 0.5f}, {-3.5f, 0.5f, 0.5f}, false},  // stops short of everything
        {{2, 4, 2}, {2.001f, -4, 2}, true},              // down a corner of four boxes, barely slanted
    };
    auto check = [&](const char* when) {
        for (const Ray& r : rays) {
            std::vector<int> expected;
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (SlabsLetThrough(r.from, r.to, boxes[i].lo, boxes[i].hi)) expected.push_back(proxies[i]->m_uniqueId);
            EXPECT_EQ(expected, Looked(layered, r.from, r.to, ~0u)) << when << ", ray " << (&r - rays);
            EXPECT_EQ(r.reaches, !expected.empty()) << when << ", ray " << (&r - rays);
        }
    };
    check("as placed");
    // Nudged by less than a tree's margin: the rays go by the boxes' new bounds, not the old.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        btVector3 step = i + 1 < boxes.size() ? btVector3(0.02f, 0, 0) : btVector3(0, -0.03f, 0);
        boxes[i] = {boxes[i].lo + step, boxes[i].hi + step};
        layered.setAabb(proxies[i], boxes[i].lo, boxes[i].hi, nullptr);
    }
    check("nudged");
    for (btBroadphaseProxy* p : proxies) layered.destroyProxy(p, nullptr);
}

}  // namespace
}  // namespace physics_test
