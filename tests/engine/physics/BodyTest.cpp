#include <gmock/gmock.h>

#include <algorithm>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// A wide ground whose top is at y 0.
class BodyTest : public PhysicsTest {
protected:
    void SetUp() override {
        ground = Make("Ground", {0, -0.5f, 0});
        ground->size = {20, 1, 20};
    }
    BoxCollider* Crate(Vector3 at, Body body = Body::Dynamic) {
        auto* c = Make("Crate", at, body);
        c->size = {0.5f, 0.5f, 0.5f};
        return c;
    }
    static float Y(Component* c) { return c->transform().position().y; }

    BoxCollider* ground = nullptr;
};

TEST_F(BodyTest, FallingBodyIsStoppedByTheGroundAndBothHearTheHit) {
    auto* crate = Crate({0, 3, 0});
    Frames(10);
    EXPECT_LT(Y(crate), 2.9f);
    EXPECT_LT(crate->attachedRigidbody()->velocity().y, -1.0f);
    Frames(140);
    EXPECT_NEAR(Y(crate), 0.25f, 0.02f);
    EXPECT_NEAR(crate->attachedRigidbody()->velocity().magnitude(), 0.0f, 0.05f);

    EXPECT_EQ(Take(crate), Log{"hit Ground"});
    EXPECT_EQ(Take(ground), Log{"hit Crate"});
    const Collision& hit = Heard(crate).collisions.at(0);
    EXPECT_EQ(hit.collider.get(), ground);
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_GT(hit.relativeVelocity.y, 3.0f);  // it came down at about 7 m/s
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_GT(hit.contacts[0].normal.y, 0.9f);  // from the ground up to the crate
    EXPECT_EQ(Heard(ground).collisions.at(0).rigidbody.get(), crate->attachedRigidbody());

    // Rays see the body where the step left it.
    RaycastHit down;
    ASSERT_TRUE(physics().Raycast({0, 2, 0}, Vector3::down(), down));
    EXPECT_EQ(down.collider.get(), crate);
    EXPECT_NEAR(down.distance, 1.5f, 0.02f);
}

TEST_F(BodyTest, KinematicAndGravityFreeBodiesStayWhereCodePutsThem) {
    auto* kinematic = Crate({-2, 2, 0}, Body::Kinematic);
    auto* floating = Crate({2, 2, 0});
    floating->attachedRigidbody()->useGravity = false;
    Frames(25);
    EXPECT_EQ(Y(kinematic), 2.0f);
    EXPECT_EQ(Y(floating), 2.0f);

    kinematic->attachedRigidbody()->isKinematic = false;
    floating->attachedRigidbody()->useGravity = true;
    Frames(100);
    EXPECT_NEAR(Y(kinematic), 0.25f, 0.02f);
    EXPECT_NEAR(Y(floating), 0.25f, 0.02f);
}

// A kinematic body resting for a while (the cabin's seated crowd) still pushes, with the
// speed it moves at, once it moves again; and queries find it where it went.
TEST_F(BodyTest, StillKinematicBodyPushesWhenItMovesAgain) {
    auto* paddle = Make("Paddle", {-1, 0.25f, 0}, Body::Kinematic);
    paddle->size = {0.5f, 0.5f, 0.5f};
    auto* crate = Crate({0, 0.25f, 0});
    Frames(30);
    Heard(crate).collisions.clear();
    for (int i = 0; i < 20; ++i) {
        paddle->transform().Translate({0.04f, 0, 0}, Space::World);  // 2 m/s
        Frames();
    }
    auto& hits = Heard(crate).collisions;
    auto fromPaddle = std::find_if(hits.begin(), hits.end(), [&](const Collision& c) { return c.collider.get() == paddle; });
    ASSERT_NE(fromPaddle, hits.end());
    EXPECT_NEAR(fromPaddle->relativeVelocity.x, 2.0f, 0.3f);
    EXPECT_GT(crate->transform().position().x, 0.2f);

    Frames(30);  // rests again
    paddle->transform().SetPosition({-1, 0.25f, 5});
    Frames();
    RaycastHit down;
    ASSERT_TRUE(physics().Raycast({-1, 2, 5}, Vector3::down(), down));
    EXPECT_EQ(down.collider.get(), paddle);
}

// Kinematic bodies going, first and last of those made, leave the one between still pushing
// with the speed it moves at.
TEST_F(BodyTest, KinematicBodyLeftWhenOthersGoStillPushes) {
    std::vector<BoxCollider*> paddles;
    for (int i = 0; i < 3; ++i) {
        paddles.push_back(Make("Paddle", {-1, 0.25f, 3.0f * float(i)}, Body::Kinematic));
        paddles.back()->size = {0.5f, 0.5f, 0.5f};
    }
    auto* crate = Crate({0, 0.25f, 3});  // ahead of the middle one
    Frames(5);
    world.Destroy(&paddles[0]->gameObject());
    Frames();
    world.Destroy(&paddles[2]->gameObject());
    Frames();
    Heard(crate).collisions.clear();
    for (int i = 0; i < 20; ++i) {
        paddles[1]->transform().Translate({0.04f, 0, 0}, Space::World);  // 2 m/s
        Frames();
    }
    const auto& hits = Heard(crate).collisions;
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].collider.get(), paddles[1]);
    EXPECT_NEAR(hits[0].relativeVelocity.x, 2.0f, 0.3f);
    EXPECT_GT(crate->transform().position().x, 0.2f);
}

TEST_F(BodyTest, MovingADynamicBodyByCodeTeleportsIt) {
    auto* crate = Crate({0, 0.25f, 0});
    Frames(5);
    crate->transform().SetPosition({3, 2, 1});
    Frames();
    EXPECT_NEAR(crate->transform().position().x, 3.0f, 1e-4f);
    EXPECT_LT(Y(crate), 2.0f);
    Frames(100);
    EXPECT_NEAR(Y(crate), 0.25f, 0.02f);
    EXPECT_NEAR(crate->transform().position().z, 1.0f, 0.01f);
}

// A crate resting flat touches the ground through several points every step: each landing
// is one hit, and crates landing together are heard in the order they came.
TEST_F(BodyTest, BodiesRestingOnSeveralPointsHearOneHitPerLanding) {
    auto* first = Make("CrateA", {-2, 0.25f, 0}, Body::Dynamic);
    auto* second = Make("CrateB", {2, 0.25f, 0}, Body::Dynamic);
    for (auto* c : {first, second}) c->size = {0.5f, 0.5f, 0.5f};
    for (int landing = 0; landing < 2; ++landing) {
        Frames(60);
        for (auto* c : {first, second}) c->transform().SetPosition(c->transform().position() + Vector3{0, 3, 0});
    }
    Frames(90);
    for (auto* c : {first, second}) EXPECT_EQ(Take(c), (Log{"hit Ground", "hit Ground", "hit Ground"}));
    EXPECT_EQ(Take(ground), (Log{"hit CrateA", "hit CrateB", "hit CrateA", "hit CrateB", "hit CrateA", "hit CrateB"}));
}

// The ground has stood still for a while when its friction is changed: the next slide
// feels it, each way; a centre set to -0 (equal to 0) moves nothing.
TEST_F(BodyTest, FrictionChangedOnAStillColliderTakesEffect) {
    auto* crate = Crate({0, 0.25f, 0});
    crate->material = {0, 0};
    Frames(20);
    struct Case {
        const char* name;
        float groundFriction;
        float minSpeed, maxSpeed;  // after half a second's slide from 3 m/s
    } cases[] = {{"ice", 0, 2.9f, 3.1f}, {"grip", 1, 0, 1.0f}, {"ice again", 0, 2.9f, 3.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground->material = {c.groundFriction, c.groundFriction};
        ground->center = {-0.0f, 0, 0};
        Frames();
        crate->attachedRigidbody()->SetVelocity({3, 0, 0});
        Frames(25);
        float speed = crate->attachedRigidbody()->velocity().x;
        EXPECT_GE(speed, c.minSpeed);
        EXPECT_LE(speed, c.maxSpeed);
        EXPECT_NEAR(Y(crate), 0.25f, 0.02f);
        crate->attachedRigidbody()->SetVelocity({});
        crate->transform().SetPosition({0, 0.25f, 0});
        Frames(5);
    }
}

// A body's friction is its first solid collider's, in the order the world keeps its colliders,
// where a removal moves the last one up: sleds of a grip and an ice runner, made dynamic
// after that, on ice.
TEST_F(BodyTest, ABodyMadeDynamicTakesTheFrictionOfItsFirstColliderInTheWorldsOrder) {
    ground->material = {0, 0};
    struct Case {
        const char* name;
        bool spareFirst;  // a collider registered before the runners and then switched off
        float minSpeed, maxSpeed;  // after half a second's slide from 3 m/s
    } cases[] = {{"grip first", false, 0, 2.0f}, {"ice moved up", true, 2.9f, 3.1f}};
    std::vector<GameObject*> sleds;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        GameObject* sled = world.CreateGameObject("Sled");
        sled->transform().SetPosition({0, 0.25f, 4.0f * float(i)});
        sled->AddComponent<Rigidbody>()->isKinematic = true;
        auto runner = [&](const char* name, float x, float friction) {
            GameObject* go = world.CreateGameObject(name);
            go->transform().SetParent(&sled->transform(), false);
            go->transform().SetLocalPosition({x, 0, 0});
            auto* c = go->AddComponent<BoxCollider>();
            c->size = {0.5f, 0.5f, 0.5f};
            c->material = {friction, friction};
            return c;
        };
        BoxCollider* spare = cases[i].spareFirst ? runner("Spare", 0, 1) : nullptr;
        runner("Grip", -0.3f, 1);
        runner("Ice", 0.3f, 0);
        Frames(2);
        if (spare) spare->SetEnabled(false);
        sleds.push_back(sled);
    }
    Frames();
    for (GameObject* sled : sleds) sled->GetComponent<Rigidbody>()->isKinematic = false;
    Frames(10);
    for (GameObject* sled : sleds) sled->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    Frames(25);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const float speed = sleds[i]->GetComponent<Rigidbody>()->velocity().x;
        EXPECT_GE(speed, cases[i].minSpeed);
        EXPECT_LE(speed, cases[i].maxSpeed);
    }
}

TEST_F(BodyTest, FreezeRotationKeepsATiltedBodyTilted) {
    auto* free = Crate({-2, 1, 0});
    auto* frozen = Crate({2, 1, 0});
    free->transform().SetRotation(Quaternion::Euler(0, 0, 30));
    frozen->transform().SetRotation(Quaternion::Euler(0, 0, 30));
    frozen->attachedRigidbody()->freezeRotation = true;
    Quaternion tilt = frozen->transform().rotation();
    Frames(100);
    EXPECT_EQ(frozen->transform().rotation(), tilt);
    EXPECT_GT(Quaternion::Angle(free->transform().rotation(), tilt), 10.0f);  // tipped onto a face
}

TEST_F(BodyTest, CapsuleWithOffsetCentreStandsOnItsFeet) {
    auto* player = Make<CapsuleCollider>("Player", {0, 1, 0}, Body::Dynamic);
    player->center = {0, 0.9f, 0};
    player->height = 1.8f;
    player->radius = 0.3f;
    player->attachedRigidbody()->freezeRotation = true;
    Frames(100);
    EXPECT_NEAR(Y(player), 0.0f, 0.02f);
    EXPECT_EQ(player->transform().rotation(), Quaternion::identity());
}

// The body's shape is read again as its own collider changes while the step moves it.
TEST_F(BodyTest, ABodyReshapedAsItFallsLandsOnItsNewShape) {
    struct Case {
        const char* change;
        void (*apply)(BoxCollider&);
        float restsAt;  // the object's height; below the ground: it fell through
    };
    const Case cases[] = {
        {"left as it was", [](BoxCollider&) {}, 0.25f},
        {"resized", [](BoxCollider& c) { c.size = {1, 1, 1}; }, 0.5f},
        {"re-centred", [](BoxCollider& c) { c.center = {0, 0.25f, 0}; }, 0.0f},
        {"scaled", [](BoxCollider& c) { c.transform().SetLocalScale({2, 2, 2}); }, 0.5f},
        {"made a trigger", [](BoxCollider& c) { c.isTrigger = true; }, -100.0f},
    };
    for (const Case& k : cases) {
        auto* crate = Crate({0, 3, 0});
        Frames(10);
        k.apply(*crate);
        Frames(140);
        if (k.restsAt < 0) EXPECT_LT(Y(crate), -10.0f) << k.change;
        else EXPECT_NEAR(Y(crate), k.restsAt, 0.02f) << k.change;
        world.Destroy(&crate->gameObject());
        Frames(1);
    }
}

TEST_F(BodyTest, BodyAddedAtRunTimeFallsAndRemovedStops) {
    auto* crate = Crate({0, 2, 0}, Body::None);
    Frames(5);
    EXPECT_EQ(Y(crate), 2.0f);
    auto* body = crate->gameObject().AddComponent<Rigidbody>();
    Frames(100);
    EXPECT_NEAR(Y(crate), 0.25f, 0.02f);
    EXPECT_EQ(Take(crate), Log{"hit Ground"});

    crate->transform().SetPosition({0, 2, 0});
    world.Destroy(body);
    Frames(25);
    EXPECT_EQ(Y(crate), 2.0f);
}

// Bodies going (the first, a kinematic one, the last) and switching either way: after each
// change, every crate lifted falls back if its body is dynamic and stays up if it is kinematic
// or gone.
TEST_F(BodyTest, EveryDynamicBodyFallsAsBodiesGoAndSwitch) {
    std::vector<BoxCollider*> crates;
    for (int i = 0; i < 6; ++i)
        crates.push_back(Crate({1.5f * float(i) - 4, 0.25f, 0}, i % 3 == 1 ? Body::Kinematic : Body::Dynamic));
    Frames(30);
    struct Change {
        const char* name;
        int crate;
        bool remove;  // or switch
    } changes[] = {{"a kinematic one goes", 4, true},         {"the first goes", 0, true},
                   {"a kinematic one turns dynamic", 1, false}, {"the last goes", 5, true},
                   {"a dynamic one turns kinematic", 2, false}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        auto* body = crates[std::size_t(c.crate)]->gameObject().GetComponent<Rigidbody>();
        if (c.remove) world.Destroy(body);
        else body->isKinematic = !body->isKinematic;
        Frames();
        for (BoxCollider* crate : crates) {
            if (Rigidbody* body = crate->attachedRigidbody()) body->SetVelocity({});
            crate->transform().SetPosition({crate->transform().position().x, 1.5f, 0});
        }
        Frames(60);
        for (BoxCollider* crate : crates) {
            const Rigidbody* body = crate->gameObject().GetComponent<Rigidbody>();
            EXPECT_NEAR(Y(crate), body && !body->isKinematic ? 0.25f : 1.5f, 0.02f) << crate->transform().position().x;
        }
    }
}

TEST_F(BodyTest, FastBodiesDoNotTunnelUnlessTheirLayersIgnoreTheGround) {
    // A 20 cm ball at 80 m/s moves 1.6 m a frame: from 30 cm above the 1 m ground to below it.
    auto fastBall = [&](const char* name, float x) {
        auto* ball = Make<SphereCollider>(name, {x, 1.9f, 0}, Body::Dynamic);
        ball->radius = 0.1f;
        ball->attachedRigidbody()->SetVelocity({0, -80, 0});
        return ball;
    };
    auto* kept = fastBall("Kept", -1);
    auto* ghost = fastBall("Ghost", 1);
    ghost->gameObject().SetLayer(Layers::NameToLayer("Person"));
    physics().IgnoreLayerCollision(Layers::NameToLayer("Person"), Layers::NameToLayer("Default"));
    Frames(50);
    EXPECT_NEAR(Y(kept), 0.1f, 0.05f);
    EXPECT_EQ(Take(kept), Log{"hit Ground"});
    EXPECT_LT(Y(ghost), -10.0f);
    EXPECT_EQ(Take(ghost), Log{});
}

TEST_F(BodyTest, TriggerColliderOfADynamicBodyFollowsIt) {
    // Beside the crate, where only its sensor reaches once it has landed.
    auto* zone = Make("Zone", {1, 0.25f, 0}, Body::None, true);
    zone->size = {0.4f, 0.4f, 0.4f};
    auto* crate = Crate({0, 3, 0});
    auto* sensor = crate->gameObject().AddComponent<SphereCollider>();
    sensor->isTrigger = true;
    sensor->radius = 0.1f;
    sensor->center = {1, 0, 0};
    Frames(100);
    EXPECT_NEAR(Y(crate), 0.25f, 0.02f);  // the trigger does not hold it up
    EXPECT_EQ(Take(zone), Log{"enter Crate"});
    EXPECT_THAT(Take(crate), ::testing::UnorderedElementsAre("hit Ground", "enter Zone"));
}

}  // namespace
}  // namespace physics_test
