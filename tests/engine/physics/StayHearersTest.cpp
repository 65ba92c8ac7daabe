// Stays of pairs that nobody hears at first: whoever comes to hear them, however, gets
// them from the step a pair with hearers would send them.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// Counts its stays into a count that outlives it, and the frame of its first.
class Ears : public Component {
public:
    int* count = nullptr;
    std::int64_t first = -1;
    std::function<void(Ears&)> onStay;
    void OnTriggerStay(Collider&) override {
        if (first < 0) first = Time::frameCount();
        if (count) ++*count;
        if (onStay) onStay(*this);
    }
};

// Hears enters and exits but no stays, so that a pair it is on stays unheard.
class Doorman : public Component {
public:
    std::function<void(Collider&)> onEnter;
    Log log;
    void OnTriggerEnter(Collider& other) override {
        log.push_back("enter " + other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.gameObject().name()); }
    Log Take() { return std::exchange(log, {}); }
};

// A zone with a doorman, and a mover's box on a child of its kinematic body: nobody hears
// their stays.
struct QuietPair {
    QuietPair() {
        world.Service<PhysicsWorld>();
        zone = world.CreateGameObject("Zone")->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        door = zone->gameObject().AddComponent<Doorman>();
        body = MoverBody("Body", {0.8f, 0, 0});
        mover = Shape("Mover", body);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    GameObject* MoverBody(const std::string& name, Vector3 at) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->AddComponent<Rigidbody>()->isKinematic = true;
        return go;
    }
    BoxCollider* Shape(const std::string& name, GameObject* parent) {
        GameObject* go = world.CreateGameObject(name, &parent->transform());
        return go->AddComponent<BoxCollider>();
    }
    Ears* Hear(GameObject& go, int& count) {
        auto* ears = go.AddComponent<Ears>();
        ears->count = &count;
        return ears;
    }

    World world;
    BoxCollider* zone = nullptr;
    Doorman* door = nullptr;
    GameObject* body = nullptr;
    BoxCollider* mover = nullptr;
    int spare = 0;
};

class StayHearersTest : public ::testing::Test, public QuietPair {};

// Added, switched off (a switched-off component hears stays), destroyed and added again, on
// either collider's object or on the body that carries one.
TEST(StayHearersWhere, AHearerOfAQuietPairHearsFromTheNextStepUntilDestroyed) {
    const std::function<GameObject&(QuietPair&)> targets[] = {
        [](QuietPair& t) -> GameObject& { return t.zone->gameObject(); },
        [](QuietPair& t) -> GameObject& { return t.mover->gameObject(); },
        [](QuietPair& t) -> GameObject& { return *t.body; },
    };
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        QuietPair t;
        GameObject& target = targets[which](t);
        t.Frames(3);
        ASSERT_EQ(t.door->log, Log{"enter Mover"});
        int heard = 0;
        Ears* ears = t.Hear(target, heard);
        t.Frames(3);
        EXPECT_EQ(heard, 3);
        ears->SetEnabled(false);
        t.Frames(2);
        EXPECT_EQ(heard, 5);
        t.world.Destroy(ears);
        t.Frames(3);
        EXPECT_EQ(heard, 5);
        int again = 0;
        t.Hear(target, again);
        t.Frames(2);
        EXPECT_EQ(again, 2);
        EXPECT_EQ(t.door->log, Log{"enter Mover"});
    }
}

// Enters go out before stays: a hearer that an enter adds hears that step's stay.
TEST_F(StayHearersTest, AHearerAddedByAnEnterHearsTheStayOfTheSameStep) {
    Frames(3);
    auto* late = MoverBody("Late", {5, 0, 0});
    Shape("LateShape", late);
    Frames(2);
    int heard = 0;
    std::int64_t addedAt = -1;
    Ears* ears = nullptr;
    door->onEnter = [&](Collider&) {
        addedAt = Time::frameCount();
        ears = Hear(mover->gameObject(), heard);
    };
    late->transform().SetPosition({-0.8f, 0, 0});
    Frames(2);
    ASSERT_NE(ears, nullptr);
    EXPECT_EQ(ears->first, addedAt);
    EXPECT_EQ(heard, 2);
}

// A stay handler hearing one pair adds a hearer to the other, which hears a stay that step
// only if its pair's stay comes later. One of the two ways round finds it later.
TEST(StayHearersOrder, AHearerAddedByAStayHearsThatStepIfItsPairComesLater) {
    int sameStep = 0;
    for (int recruiter = 0; recruiter < 2; ++recruiter) {
        SCOPED_TRACE(recruiter);
        World w;
        w.Service<PhysicsWorld>();
        auto* zone = w.CreateGameObject("Zone")->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        GameObject* movers[2];
        for (int m = 0; m < 2; ++m) {
            movers[m] = w.CreateGameObject("Mover" + std::to_string(m));
            movers[m]->transform().SetPosition({m ? -0.8f : 0.8f, 0, 0});
            movers[m]->AddComponent<Rigidbody>()->isKinematic = true;
            movers[m]->AddComponent<BoxCollider>();
        }
        int recruits = 0, heard = 0;
        std::int64_t recruitedAt = -1;
        Ears* recruited = nullptr;
        auto* ears = movers[recruiter]->AddComponent<Ears>();
        ears->count = &recruits;
        ears->onStay = [&](Ears&) {
            if (recruited) return;
            recruitedAt = Time::frameCount();
            recruited = movers[1 - recruiter]->AddComponent<Ears>();
            recruited->count = &heard;
        };
        for (int i = 0; i < 6; ++i) w.Step(0.02);
        ASSERT_NE(recruited, nullptr);
        const bool same = recruited->first == recruitedAt;
        EXPECT_EQ(heard, recruits - (same ? 0 : 1));
        sameStep += same;
    }
    EXPECT_EQ(sameStep, 1);
}

// However a quiet pair ends, it enters again when it comes back, and a hearer added then
// hears it from the next step.
TEST(StayHearersAgain, AQuietPairThatEndsAndComesBackIsHeardAgain) {
    struct Case {
        const char* name;
        std::function<void(QuietPair&)> end, back;
    };
    const Case cases[] = {
        {"moved away and back", [](QuietPair& t) { t.body->transform().SetPosition({5, 0, 0}); },
         [](QuietPair& t) { t.body->transform().SetPosition({0.8f, 0, 0}); }},
        {"switched off and on", [](QuietPair& t) { t.mover->SetEnabled(false); },
         [](QuietPair& t) { t.mover->SetEnabled(true); }},
        {"body taken off and put back",
         [](QuietPair& t) { t.world.Destroy(t.body->GetComponent<Rigidbody>()); },
         [](QuietPair& t) { t.body->AddComponent<Rigidbody>()->isKinematic = true; }},
        // A stay handler that destroys the mover: the hearer goes with it; a new one comes.
        {"destroyed by a stay handler",
         [](QuietPair& t) {
             t.Hear(*t.body, t.spare)->onStay = [&t](Ears&) { t.world.Destroy(t.body); };
         },
         [](QuietPair& t) {
             t.body = t.MoverBody("Body", {0.8f, 0, 0});
             t.mover = t.Shape("Mover", t.body);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QuietPair t;
        t.Frames(3);
        ASSERT_EQ(t.door->Take(), Log{"enter Mover"});
        k.end(t);
        t.Frames(2);
        EXPECT_EQ(t.door->Take(), Log{"exit Mover"});
        k.back(t);
        t.Frames(2);
        EXPECT_EQ(t.door->Take(), Log{"enter Mover"});
        int heard = 0;
        t.Hear(t.mover->gameObject(), heard);
        t.Frames(3);
        EXPECT_EQ(heard, 3);
        EXPECT_EQ(t.door->Take(), Log{});
    }
}

// Moved under another body, a collider is carried by it: that body's hearers hear its
// stays, though no component came or went.
TEST_F(StayHearersTest, TheBodyThatTakesOverAColliderBringsItsHearers) {
    GameObject* other = MoverBody("Other", {0.8f, 0, 0});
    int heard = 0;
    Hear(*other, heard);
    Frames(3);
    ASSERT_EQ(door->log, Log{"enter Mover"});
    EXPECT_EQ(heard, 0);
    mover->transform().SetParent(&other->transform());
    Frames(3);
    EXPECT_EQ(mover->attachedRigidbody(), other->GetComponent<Rigidbody>());
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(door->log, Log{"enter Mover"});
}

}  // namespace
}  // namespace physics_test
