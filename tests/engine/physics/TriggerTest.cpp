#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

class TriggerTest : public PhysicsTest {};

// A stay that runs its base's first, where the base hears no stays of its own.
class Quiet : public Component {};
class StaysThroughItsBase : public Quiet {
public:
    int stays = 0;
    void OnTriggerStay(Collider& other) override {
        Quiet::OnTriggerStay(other);
        ++stays;
    }
};

TEST_F(TriggerTest, AStayThatCallsTheDefaultFirstKeepsHearingStays) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    Make("Mover", {0.8f, 0, 0}, Body::Kinematic);
    auto* ears = zone->gameObject().AddComponent<StaysThroughItsBase>();
    Frames(6);
    EXPECT_EQ(ears->stays, Heard(zone).stays);
    EXPECT_GE(ears->stays, 3);
}

TEST_F(TriggerTest, KinematicBoxMovedByCodeEntersStaysAndExits) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* mover = Make("Mover", {5, 0, 0}, Body::Kinematic);
    Frames(2);
    EXPECT_EQ(Take(zone), Log{});

    mover->transform().SetPosition({0.8f, 0, 0});  // overlaps by 0.2 m
    Frames();
    EXPECT_EQ(Take(zone), Log{"enter Mover"});
    EXPECT_EQ(Take(mover), Log{"enter Zone"});

    Frames(3);
    EXPECT_EQ(Heard(zone).stays, 3);
    EXPECT_EQ(Heard(mover).stays, 3);
    EXPECT_EQ(Take(zone), Log{});
    auto* late = zone->gameObject().AddComponent<Listener>();  // joins while the pair stays
    Frames();
    EXPECT_EQ(late->stays, 1);
    Handle<Listener> gone(late);
    world.Destroy(late);
    Frames();
    EXPECT_FALSE(gone);
    EXPECT_EQ(Heard(zone).stays, 5);

    mover->transform().SetPosition({1.2f, 0, 0});  // 0.2 m clear
    Frames();
    EXPECT_EQ(Take(zone), Log{"exit Mover"});
    EXPECT_EQ(Take(mover), Log{"exit Zone"});
    Frames();
    EXPECT_EQ(Heard(zone).stays, 5);
}

// A file of movers crossing a row of zones: pairs come and go around those that stay, step
// after step, and each mover meets each zone once, with stays heard alike on both sides.
TEST_F(TriggerTest, AFileOfMoversCrossingZonesEntersAndLeavesEachOnce) {
    constexpr int kZones = 4, kMovers = 6;
    std::vector<BoxCollider*> zones, movers;
    for (int z = 0; z < kZones; ++z) zones.push_back(Make("Zone" + std::to_string(z), {3.0f * float(z), 0, 0}, Body::None, true));
    for (int m = 0; m < kMovers; ++m)
        movers.push_back(Make("Mover" + std::to_string(m), {-2.0f - 0.7f * float(m), 0, 0}, Body::Kinematic));
    for (int i = 0; i < 160; ++i) {
        for (auto* m : movers) m->transform().Translate({0.1f, 0, 0}, Space::World);
        Frames();
    }
    Log crossing;
    for (int z = 0; z < kZones; ++z) {
        crossing.push_back("enter Zone" + std::to_string(z));
        crossing.push_back("exit Zone" + std::to_string(z));
    }
    int moverStays = 0, zoneStays = 0;
    for (auto* m : movers) {
        SCOPED_TRACE(m->gameObject().name());
        EXPECT_EQ(Take(m), crossing);
        moverStays += Heard(m).stays;
    }
    for (auto* z : zones) {
        SCOPED_TRACE(z->gameObject().name());
        Log heard = Take(z);
        for (auto* m : movers) {
            const std::string& name = m->gameObject().name();
            auto enter = std::find(heard.begin(), heard.end(), "enter " + name);
            auto exit = std::find(heard.begin(), heard.end(), "exit " + name);
            EXPECT_EQ(std::count(heard.begin(), heard.end(), "enter " + name), 1) << name;
            EXPECT_EQ(std::count(heard.begin(), heard.end(), "exit " + name), 1) << name;
            EXPECT_LT(enter, exit) << name;
        }
        zoneStays += Heard(z).stays;
    }
    EXPECT_EQ(zoneStays, moverStays);
    EXPECT_GT(zoneStays, kZones * kMovers * 10);  // about 19 steps inside each zone
}

// Forty movers in and out of one zone, each on its own beat, some switched off and on
// between frames: pairs come, go and come back around those that stay, far past the few a
// fresh pair index holds. Each side hears every enter and exit once, in turn, and a stay
// for every other step inside.
TEST_F(TriggerTest, ManyPairsComingAndGoingEachHeardInTurn) {
    constexpr int kMovers = 40, kSteps = 120;
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    std::vector<BoxCollider*> movers;
    for (int m = 0; m < kMovers; ++m) movers.push_back(Make("Mover" + std::to_string(m), {0, 5, 0}, Body::Kinematic));
    Frames(2);  // start steps run
    std::vector<bool> inside(kMovers, false);
    std::vector<Log> expected(kMovers);
    std::vector<int> stays(kMovers, 0);
    int zoneStays = 0;
    for (int t = 0; t < kSteps; ++t) {
        for (int m = 0; m < kMovers; ++m) {
            bool in = ((t + 3 * m) / (3 + m % 5)) % 2 == 0;
            bool on = (t / 7 + m) % 6 != 0;
            movers[m]->transform().SetPosition({0.2f * float(m % 3), in ? 0.0f : 5.0f, 0});
            movers[m]->SetEnabled(on);
            bool now = in && on;
            if (inside[m] && !now) expected[m].push_back("exit Zone");
            if (!inside[m] && now) expected[m].push_back("enter Zone");
            if (inside[m] && now) ++stays[m];
            inside[m] = now;
        }
        Frames();
    }
    Log zoneHeard = Take(zone);
    for (int m = 0; m < kMovers; ++m) {
        const std::string name = "Mover" + std::to_string(m);
        SCOPED_TRACE(name);
        EXPECT_EQ(Take(movers[m]), expected[m]);
        EXPECT_EQ(Heard(movers[m]).stays, stays[m]);
        Log ofMover;
        for (const std::string& line : zoneHeard)
            if (line.ends_with(" " + name)) ofMover.push_back(line.substr(0, line.find(' ')) + " Zone");
        EXPECT_EQ(ofMover, expected[m]);
        zoneStays += stays[m];
    }
    EXPECT_EQ(Heard(zone).stays, zoneStays);
}

// Switches a collider off from inside a stay, once: the notifications still to go out that
// step are those of the step's pairs, less the one it ends.
class SwitchOffOnStay : public Component {
public:
    Collider* target = nullptr;
    void OnTriggerStay(Collider&) override {
        if (target) std::exchange(target, nullptr)->SetEnabled(false);
    }
};

// In the same step another mover leaves, so that the step's pairs are not last step's.
TEST_F(TriggerTest, AColliderSwitchedOffDuringTheStaysMissesNoOtherStay) {
    constexpr int kMovers = 6;
    for (int off : {0, 2, kMovers - 1}) {
        const int leaver = (off + 1) % kMovers;
        SCOPED_TRACE("switched off: Mover" + std::to_string(off));
        World w;
        auto* zoneObject = w.CreateGameObject("Zone");
        zoneObject->AddComponent<BoxCollider>()->isTrigger = true;
        auto* switcher = zoneObject->AddComponent<SwitchOffOnStay>();
        std::vector<Collider*> movers;
        for (int m = 0; m < kMovers; ++m) {
            auto* go = w.CreateGameObject("Mover" + std::to_string(m));
            go->transform().SetPosition({0.1f * float(m), 0, 0});
            go->AddComponent<Rigidbody>()->isKinematic = true;
            movers.push_back(go->AddComponent<SphereCollider>());
            go->AddComponent<Listener>();
        }
        for (int i = 0; i < 3; ++i) w.Step(0.02);  // start steps, enters, a first stay
        switcher->target = movers[std::size_t(off)];
        movers[std::size_t(leaver)]->transform().SetPosition({5, 0, 0});
        for (int frame = 0; frame < 3; ++frame) {
            std::vector<int> before;
            for (auto* m : movers) before.push_back(Heard(m).stays);
            w.Step(0.02);
            for (int m = 0; m < kMovers; ++m) {
                int heard = Heard(movers[std::size_t(m)]).stays - before[std::size_t(m)];
                if (m == leaver) EXPECT_EQ(heard, 0) << "frame " << frame;
                else if (m != off) EXPECT_EQ(heard, 1) << "Mover" << m << ", frame " << frame;
                else EXPECT_LE(heard, frame == 0 ? 1 : 0) << "frame " << frame;
            }
        }
        for (int m : {off, leaver}) EXPECT_EQ(Take(movers[std::size_t(m)]), (Log{"enter Zone", "exit Zone"})) << m;
    }
}

// The one collider of a dynamic body is tested exactly only once it may have moved as far as
// the last test's leeway: gliding through a zone, it is heard entering and leaving on the
// frames its pose says.
TEST_F(TriggerTest, ADynamicBodysColliderIsHeardWhereItsPoseSays) {
    Make("Zone", {0, 0, 0}, Body::None, true);  // reaches x = 0.5
    auto* glider = Make<SphereCollider>("Glider", {-3, 0, 0}, Body::Dynamic);
    glider->radius = 0.25f;
    glider->attachedRigidbody()->useGravity = false;
    glider->attachedRigidbody()->SetVelocity({2, 0, 0});
    Log expected;
    bool inside = false;
    for (int frame = 0; frame < 120; ++frame) {
        Frames();
        const bool now = std::fabs(glider->transform().position().x) < 0.75f;
        if (now != inside) expected.push_back(now ? "enter Zone" : "exit Zone");
        inside = now;
        ASSERT_EQ(Heard(glider).log, expected) << "frame " << frame;
    }
    EXPECT_EQ(expected, (Log{"enter Zone", "exit Zone"}));
}

TEST_F(TriggerTest, ScalingByCodeEntersAndLeaves) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* mover = Make("Mover", {2, 0, 0}, Body::Kinematic);
    Frames(2);
    mover->transform().SetLocalScale({3, 1, 1});  // reaches x = 0.5
    Frames();
    EXPECT_EQ(Take(zone), Log{"enter Mover"});
    mover->transform().SetLocalScale({1, 1, 1});
    Frames();
    EXPECT_EQ(Take(zone), Log{"exit Mover"});

    // Both still for a while, then the zone alone changes: its size, then nothing but a
    // move that a query synced in the middle of a frame.
    mover->transform().SetPosition({0.8f, 0, 0});
    Frames(3);
    EXPECT_EQ(Take(zone), Log{"enter Mover"});
    zone->size = {0.2f, 1, 1};
    Frames();
    EXPECT_EQ(Take(zone), Log{"exit Mover"});
    zone->size = {1, 1, 1};
    Frames(3);
    EXPECT_EQ(Take(zone), Log{"enter Mover"});
    zone->transform().SetPosition({-0.22f, 0, 0});  // 2 cm clear: the bounds still meet
    physics().SyncTransforms();
    Frames();
    EXPECT_EQ(Take(zone), Log{"exit Mover"});
}

// A zone that clears its flag at start, as the game's zones do: the enter of something
// already inside must come after that start step.
class Latch : public Component {
public:
    bool inside = true;
    void OnTriggerEnter(Collider&) override { inside = true; }

protected:
    void Start() override { inside = false; }
};

TEST_F(TriggerTest, ColliderCreatedOverlappingEntersAfterTheStartSteps) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* latch = zone->gameObject().AddComponent<Latch>();
    Make("Early", {0.5f, 0, 0}, Body::Kinematic);
    Frames();
    EXPECT_FALSE(latch->inside);
    EXPECT_EQ(Take(zone), Log{});
    Frames();
    EXPECT_TRUE(latch->inside);
    EXPECT_EQ(Take(zone), Log{"enter Early"});

    // Created while the zone is running, already inside it.
    auto* late = Make<SphereCollider>("Late", {-0.5f, 0, 0}, Body::Kinematic);
    Frames(2);
    EXPECT_EQ(Take(zone), Log{"enter Late"});
    EXPECT_EQ(Take(late), Log{"enter Zone"});
}

// Runs a piece of code in its per-frame step, once.
class Once : public Component {
public:
    std::function<void()> run;

protected:
    void Update() override {
        if (auto f = std::exchange(run, nullptr)) f();
    }
};

TEST(TriggerLeaving, SwitchedOffOrDestroyedColliderSendsExit) {
    struct Case {
        const char* name;
        std::function<void(World&, Collider&)> leave;
        bool atOnce;        // else at the end of the frame, when the destruction happens
        bool ownSideHears;  // the leaver's object is still there and active
    };
    const Case cases[] = {
        {"collider switched off", [](World&, Collider& c) { c.SetEnabled(false); }, true, true},
        {"object deactivated", [](World&, Collider& c) { c.gameObject().SetActive(false); }, true, false},
        {"collider destroyed", [](World& w, Collider& c) { w.Destroy(&c); }, false, true},
        {"object destroyed", [](World& w, Collider& c) { w.Destroy(&c.gameObject()); }, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        auto* zoneObject = w.CreateGameObject("Zone");
        zoneObject->AddComponent<BoxCollider>()->isTrigger = true;
        auto* zoneEars = zoneObject->AddComponent<Listener>();
        auto* once = zoneObject->AddComponent<Once>();
        auto* leaverObject = w.CreateGameObject("Leaver");
        leaverObject->AddComponent<Rigidbody>()->isKinematic = true;
        auto* leaver = leaverObject->AddComponent<CapsuleCollider>();
        Handle<Listener> leaverEars = leaverObject->AddComponent<Listener>();
        for (int i = 0; i < 2; ++i) w.Step(0.02);
        ASSERT_EQ(zoneEars->Take(), Log{"enter Leaver"});
        leaverEars->Take();

        Log heardAtOnce;
        once->run = [&] {
            k.leave(w, *leaver);
            heardAtOnce = zoneEars->log;
        };
        w.Step(0.02);
        EXPECT_EQ(heardAtOnce, k.atOnce ? Log{"exit Leaver"} : Log{});
        EXPECT_EQ(zoneEars->Take(), Log{"exit Leaver"});
        if (leaverEars) {
            EXPECT_EQ(leaverEars->Take(), k.ownSideHears ? Log{"exit Zone"} : Log{});
        }

        int stays = zoneEars->stays;
        w.Step(0.02);
        EXPECT_EQ(zoneEars->stays, stays);
        EXPECT_EQ(zoneEars->Take(), Log{});
        EXPECT_EQ(w.Service<PhysicsWorld>().OverlapSphere({0, 0, 0}, 0.1f).size(), 1u);
    }
}

TEST_F(TriggerTest, SwitchedBackOnEntersAgain) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* mover = Make("Mover", {0, 0, 0}, Body::Kinematic);
    Frames(2);
    Take(zone);
    mover->SetEnabled(false);
    EXPECT_EQ(Take(zone), Log{"exit Mover"});
    mover->SetEnabled(true);
    Frames();
    EXPECT_EQ(Take(zone), Log{"enter Mover"});
}

TEST_F(TriggerTest, NotificationsNeedARigidbodyOnOneSide) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* wall = Make("Wall", {0.5f, 0, 0});
    Frames(3);
    EXPECT_EQ(Take(zone), Log{});

    // A body on the wall's parent carries the wall's collider; both objects hear.
    auto* frame = world.CreateGameObject("Frame");
    frame->AddComponent<Rigidbody>()->isKinematic = true;
    auto* frameEars = frame->AddComponent<Listener>();
    wall->transform().SetParent(&frame->transform());
    Frames(2);
    EXPECT_EQ(Take(zone), Log{"enter Wall"});
    EXPECT_EQ(Take(wall), Log{"enter Zone"});
    EXPECT_EQ(frameEars->Take(), Log{"enter Zone"});
    EXPECT_EQ(wall->attachedRigidbody(), frame->GetComponent<Rigidbody>());
}

// Moving the wall's parent, rather than the wall, under a body is as good; so is a parent
// that moved just before (the new parent then leaves the wall's stamp as the move left it).
TEST_F(TriggerTest, ABodyAboveTheParentOfAColliderCarriesIt) {
    for (bool movedFirst : {false, true}) {
        SCOPED_TRACE(movedFirst);
        const float x = movedFirst ? 20.0f : 0.0f;  // apart from the other run's
        auto* zone = Make("Zone", {x, 0, 0}, Body::None, true);
        auto* wall = Make("Wall", {x + 0.5f, 0, 0});
        auto* holder = world.CreateGameObject("Holder");
        wall->transform().SetParent(&holder->transform());
        auto* frame = world.CreateGameObject("Frame");
        frame->AddComponent<Rigidbody>()->isKinematic = true;
        Frames(3);
        EXPECT_EQ(Take(zone), Log{});

        if (movedFirst) holder->transform().SetPosition({0, 0, 0.01f});
        holder->transform().SetParent(&frame->transform());
        Frames(2);
        EXPECT_EQ(Take(zone), Log{"enter Wall"});
        EXPECT_EQ(wall->attachedRigidbody(), frame->GetComponent<Rigidbody>());
        holder->transform().SetParent(nullptr);
        Frames(2);
        EXPECT_EQ(Take(zone), Log{"exit Wall"});
    }
}

// One broadphase pair, of a zone and a body, gives a pair for each of the body's colliders
// inside the zone: each enters and leaves once.
TEST_F(TriggerTest, EachColliderOfABodyInAZoneEntersAndLeaves) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    zone->size = {4, 4, 4};
    GameObject* crate = world.CreateGameObject("Crate");
    crate->AddComponent<Rigidbody>()->useGravity = false;
    auto* crateEars = crate->AddComponent<Listener>();
    for (int i = 0; i < 4; ++i) {
        // The last one is outside the zone.
        auto* part = Make("Part" + std::to_string(i), {i < 3 ? 0.6f * float(i) : 3.0f, 0, 0});
        part->size = {0.4f, 0.4f, 0.4f};
        part->transform().SetParent(&crate->transform());
    }
    Frames(2);
    auto entered = Take(zone);
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, (Log{"enter Part0", "enter Part1", "enter Part2"}));
    EXPECT_EQ(crateEars->Take(), (Log{"enter Zone", "enter Zone", "enter Zone"}));

    crate->transform().SetPosition({10, 0, 0});
    Frames(2);
    auto left = Take(zone);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Log{"exit Part0", "exit Part1", "exit Part2"}));
}

// Of two bodies up the tree the nearer carries the collider; that one gone, the next one up
// does, and with both gone the collider is static (its zone hears nothing more).
TEST_F(TriggerTest, TheNearestBodyUpTheTreeCarriesAColliderAndTheNextWhenItGoes) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* wall = Make("Wall", {0.5f, 0, 0});
    auto* outer = world.CreateGameObject("Outer");
    auto* inner = world.CreateGameObject("Inner");
    inner->transform().SetParent(&outer->transform());
    wall->transform().SetParent(&inner->transform());
    auto* outerBody = outer->AddComponent<Rigidbody>();
    auto* innerBody = inner->AddComponent<Rigidbody>();
    outerBody->isKinematic = innerBody->isKinematic = true;
    auto* outerEars = outer->AddComponent<Listener>();
    auto* innerEars = inner->AddComponent<Listener>();
    Frames(3);
    EXPECT_EQ(Take(zone), Log{"enter Wall"});
    EXPECT_EQ(wall->attachedRigidbody(), innerBody);
    EXPECT_GT(innerEars->stays, 0);
    EXPECT_EQ(outerEars->stays, 0);

    innerBody->SetEnabled(false);
    Frames(2);
    int innerStays = innerEars->stays;
    EXPECT_GT(outerEars->stays, 0) << "the outer body carries the wall";
    Frames(2);
    EXPECT_EQ(innerEars->stays, innerStays);

    outerBody->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(Take(zone), Log{"exit Wall"});
    innerBody->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(Take(zone), Log{"enter Wall"});
}

// What was found of two colliders standing still holds until something about either
// changes: each change below parts them, undoing it brings them together again, and
// standing still in between changes nothing.
TEST(TriggerStillPair, AChangeOnEitherSideIsSeen) {
    using Change = std::function<void(World&, BoxCollider& zone, BoxCollider& mover)>;
    struct Case {
        const char* name;
        Change part, join;
    };
    const int audio = Layers::NameToLayer("AudioZones");
    const int person = Layers::NameToLayer("Person");
    auto layer = [](bool zoneSide, int to) {
        return [zoneSide, to](World&, BoxCollider& z, BoxCollider& m) { (zoneSide ? z : m).gameObject().SetLayer(to); };
    };
    auto matrix = [person, audio](bool ignore) {
        return [=](World& w, BoxCollider&, BoxCollider&) { w.Service<PhysicsWorld>().IgnoreLayerCollision(person, audio, ignore); };
    };
    const Case cases[] = {
        {"zone made solid", [](World&, BoxCollider& z, BoxCollider&) { z.isTrigger = false; },
         [](World&, BoxCollider& z, BoxCollider&) { z.isTrigger = true; }},
        {"zone shrunk", [](World&, BoxCollider& z, BoxCollider&) { z.size = {0.2f, 1, 1}; },
         [](World&, BoxCollider& z, BoxCollider&) { z.size = {1, 1, 1}; }},
        {"mover turned away", [](World&, BoxCollider&, BoxCollider& m) { m.transform().SetLocalScale({0.1f, 1, 1}); },
         [](World&, BoxCollider&, BoxCollider& m) { m.transform().SetLocalScale({1, 1, 1}); }},
        {"zone to a layer the mover's is kept from", layer(true, Layers::NameToLayer("Default")), layer(true, audio)},
        {"mover to a layer the zone's is kept from", layer(false, Layers::NameToLayer("Player")), layer(false, person)},
        {"layers kept apart", matrix(true), matrix(false)},
        {"mover's body taken off", [](World& w, BoxCollider&, BoxCollider& m) { w.Destroy(m.gameObject().GetComponent<Rigidbody>()); },
         [](World&, BoxCollider&, BoxCollider& m) { m.gameObject().AddComponent<Rigidbody>()->isKinematic = true; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        auto& physics = w.Service<PhysicsWorld>();
        auto* zoneObject = w.CreateGameObject("Zone");
        zoneObject->SetLayer(audio);
        auto* zone = zoneObject->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        auto* zoneEars = zoneObject->AddComponent<Listener>();
        auto* moverObject = w.CreateGameObject("Mover");
        moverObject->SetLayer(person);
        moverObject->transform().SetPosition({0.8f, 0, 0});
        moverObject->AddComponent<Rigidbody>()->isKinematic = true;
        auto* mover = moverObject->AddComponent<BoxCollider>();
        // Only these two layers are kept apart, and only by the case that says so.
        physics.IgnoreLayerCollision(Layers::NameToLayer("Default"), person);
        physics.IgnoreLayerCollision(Layers::NameToLayer("Player"), audio);
        auto steps = [&](int n) {
            for (int i = 0; i < n; ++i) w.Step(0.02);
            return zoneEars->Take();
        };
        ASSERT_EQ(steps(4), Log{"enter Mover"});
        k.part(w, *zone, *mover);
        EXPECT_EQ(steps(2), Log{"exit Mover"});
        EXPECT_EQ(steps(3), Log{});
        k.join(w, *zone, *mover);
        EXPECT_EQ(steps(2), Log{"enter Mover"});
        EXPECT_EQ(steps(3), Log{});
        EXPECT_GT(zoneEars->stays, 0);
    }
}

// Pairs that went leave what was kept of them to pairs that come, which start afresh
// whatever kind of pair was there before: here a body's colliders (one broadphase pair of
// the zone and the body) and a lone mover, after forty movers came and went for a while.
TEST_F(TriggerTest, PairsThatComeAfterManyWentStartAfresh) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    zone->size = {4, 4, 4};
    std::vector<BoxCollider*> movers;
    for (int m = 0; m < 40; ++m) movers.push_back(Make("Mover" + std::to_string(m), {0.05f * float(m), 0, 0}, Body::Kinematic));
    Frames(2);
    for (int t = 0; t < 12; ++t) {
        for (int m = 0; m < 40; ++m) movers[std::size_t(m)]->SetEnabled((t + m) % 3 != 0);
        Frames();
    }
    for (auto* m : movers) m->SetEnabled(false);
    Frames(2);
    Take(zone);

    GameObject* crate = world.CreateGameObject("Crate");
    crate->transform().SetPosition({10, 0, 0});
    crate->AddComponent<Rigidbody>()->useGravity = false;
    auto* crateEars = crate->AddComponent<Listener>();
    for (int i = 0; i < 2; ++i) {
        auto* part = Make("Part" + std::to_string(i), {10.0f + 0.6f * float(i), 0, 0});
        part->size = {0.4f, 0.4f, 0.4f};
        part->transform().SetParent(&crate->transform());
    }
    auto* late = Make<SphereCollider>("Late", {10, 3, 0}, Body::Kinematic);
    Frames(2);
    EXPECT_EQ(Take(zone), Log{});
    auto place = [&](Vector3 crateAt, Vector3 lateAt) {
        crate->transform().SetPosition(crateAt);
        late->transform().SetPosition(lateAt);
        Frames(2);
        Log heard = Take(zone);
        std::sort(heard.begin(), heard.end());
        return heard;
    };
    EXPECT_EQ(place({0, 0, 0}, {0, 1.2f, 0}), (Log{"enter Late", "enter Part0", "enter Part1"}));
    EXPECT_EQ(crateEars->Take(), (Log{"enter Zone", "enter Zone"}));
    EXPECT_EQ(Take(late), Log{"enter Zone"});
    EXPECT_EQ(place({10, 0, 0}, {10, 3, 0}), (Log{"exit Late", "exit Part0", "exit Part1"}));
}

// Bounds that meet around shapes that do not: the pair stays apart while both stand still,
// and a collider grown by code, without moving, enters.
TEST_F(TriggerTest, AColliderGrownBesideAZoneEntersWithoutMoving) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* ball = Make<SphereCollider>("Ball", {0.8f, 0.8f, 0}, Body::Kinematic);
    ball->radius = 0.35f;  // 0.42 m from the zone's edge
    Frames(5);
    EXPECT_EQ(Take(zone), Log{});
    ball->radius = 0.45f;
    Frames(2);
    EXPECT_EQ(Take(zone), Log{"enter Ball"});
}

TEST_F(TriggerTest, LayerMatrixKeepsLayersApart) {
    auto* zone = Make("Zone", {0, 0, 0}, Body::None, true);
    auto* mover = Make("Mover", {5, 0, 0}, Body::Kinematic);
    zone->gameObject().SetLayer(Layers::NameToLayer("AudioZones"));
    mover->gameObject().SetLayer(Layers::NameToLayer("Person"));
    physics().IgnoreLayerCollision(Layers::NameToLayer("Person"), Layers::NameToLayer("AudioZones"));
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(Layers::NameToLayer("AudioZones"), Layers::NameToLayer("Person")));
    Frames(2);
    mover->transform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_EQ(Take(zone), Log{});

    mover->gameObject().SetLayer(Layers::NameToLayer("Player"));
    Frames();
    EXPECT_EQ(Take(zone), Log{"enter Mover"});
    physics().IgnoreLayerCollision(Layers::NameToLayer("Player"), Layers::NameToLayer("AudioZones"));
    Frames();
    EXPECT_EQ(Take(zone), Log{"exit Mover"});
    // Neither moved while the pair went untested: what it was found to be then still holds.
    Frames(3);
    physics().IgnoreLayerCollision(Layers::NameToLayer("Player"), Layers::NameToLayer("AudioZones"), false);
    Frames();
    EXPECT_EQ(Take(zone), Log{"enter Mover"});
}

}  // namespace
}  // namespace physics_test
