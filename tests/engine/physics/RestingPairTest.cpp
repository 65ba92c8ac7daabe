// Pairs whose sides stand still for many steps are kept as they were found, not looked at
// again: what they send, and when, must be what a fresh look every step would send.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// Enters and exits as "<frame> enter <name>", nothing of stays (so its pairs go unheard).
class Doorman : public Component {
public:
    Log log;
    void OnTriggerEnter(Collider& other) override { Write("enter", other); }
    void OnTriggerExit(Collider& other) override { Write("exit", other); }

protected:
    void Write(const char* what, Collider& other) {
        log.push_back(std::to_string(Time::frameCount()) + " " + what + " " + other.gameObject().name());
    }
};

// A Doorman that also hears stays, each step's in the order they come.
class Diary : public Doorman {
public:
    std::vector<std::string> stays;  // this step's
    std::uint64_t staysAt = 0;
    std::function<void(Collider&)> onStay;
    void OnTriggerStay(Collider& other) override {
        if (staysAt != Time::frameCount()) stays.clear();
        staysAt = Time::frameCount();
        stays.push_back(other.gameObject().name());
        if (onStay) onStay(other);
    }
};

// A trigger box at the origin, `size` a side.
BoxCollider* Zone(World& w, float size) {
    w.Service<PhysicsWorld>();
    auto* zone = w.CreateGameObject("Zone")->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = {size, size, size};
    return zone;
}

Collider* Mover(World& w, const std::string& name, Vector3 at) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(at);
    go->AddComponent<Rigidbody>()->isKinematic = true;
    return go->AddComponent<SphereCollider>();
}

std::string At(const World& w, const std::string& what) { return std::to_string(w.time().frameCount) + " " + what; }

// A ball rests inside a zone, or beside it where their bounds meet but the shapes do not (so
// the broadphase keeps the pair), for one step to hundreds, then moves: the enter or exit
// comes in the very step after the move, and stays every step in between if heard.
TEST(RestingPair, AMoveAfterAnyRestIsHeardTheStepAfter) {
    const Vector3 inside{0.6f, 0.6f, 0}, beside{0.8f, 0.8f, 0};
    const int rests[] = {1, 2, 3, 40, 1, 250, 7, 120};
    for (bool heard : {true, false}) {
        SCOPED_TRACE(heard ? "heard" : "unheard");
        World w;
        GameObject* zoneObject = &Zone(w, 1)->gameObject();
        Doorman* door = heard ? zoneObject->AddComponent<Diary>() : zoneObject->AddComponent<Doorman>();
        Collider* ball = Mover(w, "Ball", beside);
        static_cast<SphereCollider*>(ball)->radius = 0.35f;
        w.Step(0.02);
        w.Step(0.02);
        Log expected;
        int stays = 0, expectedStays = 0;
        bool in = false;
        for (int rest : rests) {
            in = !in;
            ball->transform().SetPosition(in ? inside : beside);
            for (int i = 0; i < rest; ++i) {
                w.Step(0.02);
                if (i == 0) expected.push_back(At(w, in ? "enter Ball" : "exit Ball"));
                else if (in) ++expectedStays;
                if (heard) stays += int(static_cast<Diary*>(door)->staysAt == w.time().frameCount);
            }
        }
        EXPECT_EQ(door->log, expected);
        EXPECT_EQ(stays, heard ? expectedStays : 0);
    }
}

// A component whose start step is yet to run; Start is its own so that it has one.
class Late : public Component {
protected:
    void Start() override {}
};

// Adds a Late to its object in its per-frame step, after that frame's start steps, for a
// number of frames.
class Recruiter : public Component {
public:
    int left = 0;
    std::uint64_t lastAt = 0;

protected:
    void Update() override {
        if (left == 0) return;
        --left;
        lastAt = Time::frameCount();
        gameObject().AddComponent<Late>();
    }
};

// A new pair of two resting colliders waits while a hearer has not started, however many
// steps: it enters on the first step all have (the frame after the last one came, whose
// physics step runs before its start steps).
TEST(RestingPair, APairWaitingForStartStepsEntersOnceTheyRan) {
    for (int frames : {1, 2, 5}) {
        SCOPED_TRACE(frames);
        World w;
        GameObject* zoneObject = &Zone(w, 1)->gameObject();
        auto* door = zoneObject->AddComponent<Doorman>();
        auto* recruiter = zoneObject->AddComponent<Recruiter>();
        recruiter->left = frames;
        Mover(w, "Ball", {0.3f, 0, 0});
        for (int i = 0; i < frames + 4; ++i) w.Step(0.02);
        EXPECT_EQ(door->log, Log{std::to_string(recruiter->lastAt + 2) + " enter Ball"});
    }
}

// Eight balls rest in a zone. In one step some leave while another, switched off between
// steps, takes its pair out of the broadphase's list (whose last pair moves into the gap);
// then they come back, and after a rest leave again. Exits go in the order of the last step's
// stays, enters in the order of the next step's.
TEST(RestingPair, ExitsKeepTheLastStepsOrderAndEntersTheNextStepsAroundResting) {
    World w;
    auto* diary = Zone(w, 4)->gameObject().AddComponent<Diary>();
    std::vector<Collider*> balls;
    for (int b = 0; b < 8; ++b) balls.push_back(Mover(w, "Ball" + std::to_string(b), {0.4f * float(b) - 1.4f, 0, 0}));
    for (int i = 0; i < 30; ++i) w.Step(0.02);
    ASSERT_EQ(diary->stays.size(), 8u);
    diary->log.clear();
    auto names = [](std::initializer_list<int> bs) {
        std::vector<std::string> out;
        for (int b : bs) out.push_back("Ball" + std::to_string(b));
        return out;
    };
    // The lines of `what` for `who`, in the order of `order`.
    auto inOrder = [&](const std::vector<std::string>& order, const std::vector<std::string>& who, const char* what) {
        Log out;
        for (const std::string& n : order)
            if (std::find(who.begin(), who.end(), n) != who.end()) out.push_back(At(w, std::string(what) + " " + n));
        return out;
    };

    const std::vector<std::string> lastStays = diary->stays;
    balls[2]->SetEnabled(false);
    ASSERT_EQ(diary->log, Log{At(w, "exit Ball2")});
    diary->log.clear();
    const auto leavers = names({6, 0, 5});
    for (int b : {6, 0, 5}) balls[std::size_t(b)]->transform().SetPosition({10.0f + float(b), 0, 0});
    w.Step(0.02);
    EXPECT_EQ(diary->log, inOrder(lastStays, leavers, "exit"));
    std::vector<std::string> stayed = diary->stays;
    std::sort(stayed.begin(), stayed.end());
    EXPECT_EQ(stayed, names({1, 3, 4, 7}));
    diary->log.clear();

    for (int i = 0; i < 20; ++i) w.Step(0.02);
    EXPECT_EQ(diary->log, Log{});
    balls[2]->SetEnabled(true);
    for (int b : {0, 6}) balls[std::size_t(b)]->transform().SetPosition({0.4f * float(b) - 1.4f, 0.5f, 0});
    w.Step(0.02);
    Log entered = std::exchange(diary->log, {});
    w.Step(0.02);
    ASSERT_EQ(diary->stays.size(), 7u);
    for (std::string& line : entered) line.replace(0, line.find(' '), std::to_string(w.time().frameCount));
    EXPECT_EQ(entered, inOrder(diary->stays, names({0, 2, 6}), "enter"));
    EXPECT_EQ(diary->log, Log{});

    // The pairs that came back now stand in the list where the broadphase put them.
    for (int i = 0; i < 20; ++i) w.Step(0.02);
    const std::vector<std::string> restedStays = diary->stays;
    for (int b : {2, 6, 1, 0}) balls[std::size_t(b)]->transform().SetPosition({10.0f + float(b), 5, 0});
    w.Step(0.02);
    EXPECT_EQ(diary->log, inOrder(restedStays, names({2, 6, 1, 0}), "exit"));
}

// A stay handler, on a step where every pair rests, takes a pair out, or the zone and with
// it every pair: the exits go once, at once or with the end-of-frame destruction, the stays
// still to go out that step are those of the pairs left, and the steps after hear those alone.
TEST(RestingPair, PairsTakenOutFromAStayLeaveTheOthersAsTheyWere) {
    struct Case {
        const char* name;
        std::function<void(World&, Collider& ball, Collider& zone)> takeOut;
        bool atOnce;       // else with the end-of-frame destruction
        bool zoneGoes;     // every pair ends
        bool ballHearsIt;  // the ball taken out hears its exit
    };
    const Case cases[] = {
        {"ball switched off", [](World&, Collider& b, Collider&) { b.SetEnabled(false); }, true, false, true},
        {"ball's object deactivated", [](World&, Collider& b, Collider&) { b.gameObject().SetActive(false); }, true,
         false, false},
        {"ball destroyed", [](World& w, Collider& b, Collider&) { w.Destroy(&b.gameObject()); }, false, false, false},
        {"zone switched off", [](World&, Collider&, Collider& z) { z.SetEnabled(false); }, true, true, true},
        {"zone destroyed", [](World& w, Collider&, Collider& z) { w.Destroy(&z); }, false, true, true},
    };
    constexpr int kBalls = 5;
    for (const Case& k : cases) {
        for (int hearer : {0, 2, kBalls - 1}) {
            SCOPED_TRACE(std::string(k.name) + ", from the stay of Ball" + std::to_string(hearer));
            World w;
            BoxCollider* zone = Zone(w, 4);
            auto* diary = zone->gameObject().AddComponent<Diary>();
            std::vector<Collider*> balls;
            std::vector<Handle<Listener>> ears;
            for (int b = 0; b < kBalls; ++b) {
                balls.push_back(Mover(w, "Ball" + std::to_string(b), {0.5f * float(b) - 1, 0, 0}));
                ears.push_back(balls.back()->gameObject().AddComponent<Listener>());
            }
            for (int i = 0; i < 10; ++i) w.Step(0.02);
            const std::vector<std::string> order = diary->stays;
            ASSERT_EQ(order.size(), std::size_t(kBalls));
            auto placeOf = [&](int b) {
                return std::find(order.begin(), order.end(), "Ball" + std::to_string(b)) - order.begin();
            };
            const int victim = (hearer + 1) % kBalls;
            diary->onStay = [&, done = false](Collider& other) mutable {
                if (done || other.gameObject().name() != "Ball" + std::to_string(hearer)) return;
                done = true;
                k.takeOut(w, *balls[std::size_t(victim)], *zone);
            };
            auto gone = [&](int b) { return k.zoneGoes || b == victim; };
            auto stays = [&] {
                std::vector<int> out;
                for (auto& e : ears) out.push_back(e ? e->stays : -1);
                return out;
            };
            std::vector<int> before = stays();
            diary->log.clear();
            for (auto& e : ears) e->Take();
            w.Step(0.02);
            std::vector<int> after = stays();
            Log exits;
            for (const std::string& name : order)
                if (gone(name.back() - '0')) exits.push_back("exit " + name);
            for (int b = 0; b < kBalls; ++b) {
                SCOPED_TRACE("Ball" + std::to_string(b));
                // A pair's sides hear its stay in turn, the zone's (whose handler takes out)
                // first.
                const bool cut = k.atOnce && (k.zoneGoes ? placeOf(b) >= placeOf(hearer) : b == victim && placeOf(b) > placeOf(hearer));
                if (ears[std::size_t(b)]) {
                    EXPECT_EQ(after[std::size_t(b)] - before[std::size_t(b)], cut ? 0 : 1);
                    EXPECT_EQ(ears[std::size_t(b)]->Take(), gone(b) && (b != victim || k.ballHearsIt) ? Log{"exit Zone"} : Log{});
                }
            }
            Log heard = std::exchange(diary->log, {});
            for (std::string& line : heard) line.erase(0, line.find(' ') + 1);
            EXPECT_EQ(heard, exits);

            before = stays();
            for (int i = 0; i < 3; ++i) w.Step(0.02);
            after = stays();
            for (int b = 0; b < kBalls; ++b)
                if (ears[std::size_t(b)]) {
                    EXPECT_EQ(after[std::size_t(b)] - before[std::size_t(b)], gone(b) ? 0 : 3) << b;
                    EXPECT_EQ(ears[std::size_t(b)]->Take(), Log{}) << b;
                }
            EXPECT_EQ(diary->log, Log{});
        }
    }
}

}  // namespace
}  // namespace physics_test
