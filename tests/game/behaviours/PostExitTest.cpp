/*
 * Runs the walk to a safe place on land and the despairing look back at the aircraft in a small
 * built scene. The constructor lays out ground, areas and aircraft, Outside adds a person who has
 * already left the aircraft, and Ask starts a behaviour on that person. The tests then step the
 * world before they read colliders, speed and heading. The speed ramp and the choice of area are
 * also called directly, without a person.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/PostExitBehaviors.h"
#include "game/common/Utils.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

// Flat ground at y 0 with two 8 m by 6 m safe areas, at equal distance either side of the
// origin, and the aircraft at (0, 0, 20).
class PostExitTest : public BehaviorTest {
protected:
    PostExitTest() {
        engine::GameObject* terrain = w.world.CreateGameObject("TerrainAttachedObjects");
        engine::GameObject* ground = w.world.CreateGameObject("Ground");
        ground->transform().SetParent(&terrain->transform(), false);
        auto* box = ground->AddComponent<engine::BoxCollider>();
        box->size = {200, 0.2f, 200};
        // A box 0.2 m thick centred at y -0.1 has its top face exactly at y 0, the height where
        // people are placed and expected to end.
        box->center = {0, -0.1f, 0};
        places = w.world.CreateGameObject("SafePlacesOnLand");
        places->transform().SetParent(&terrain->transform(), false);
        // The area at x -20 is made first and so becomes child 0, the index by which the walk test
        // picks the nearer area.
        for (float x : {-20.0f, 20.0f}) {
            engine::GameObject* area = w.world.CreateGameObject(x < 0 ? "SafePlace1" : "SafePlace2");
            area->transform().SetParent(&places->transform(), false);
            area->transform().SetLocalPosition({x, 0, -10});
            area->transform().SetLocalScale({8, 1, 6});
            auto* c = area->AddComponent<engine::BoxCollider>();
            c->isTrigger = true;
            c->SetEnabled(false);
        }
        w.world.CreateGameObject("PlaneAndPlaceholders")->transform().SetPosition({0, 0, 20});
        w.Step();
    }
    // The body starts as a kinematic trigger without gravity, the reverse of its state during the
    // walk, so a test can see physics switched on and put back at the end.
    Passenger* Outside(const std::string& name, Vector3 at, float heading = 0) {
        Passenger* p = MakePerson(name, at);
        p->isSeated = false;
        p->transform().SetRotation(engine::Quaternion::Euler(0, heading, 0));
        Anim(*p).SetBool("Seated", false);
        Anim(*p).Play("Locomotion.Idle");
        auto* c = p->gameObject().AddComponent<engine::CapsuleCollider>();
        c->isTrigger = true;
        c->center = {0, 0.9f, 0};
        auto* body = p->gameObject().AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        body->freezeRotation = true;
        w.Step();
        return p;
    }
    // Height is ignored and 0.3 m of slack is allowed: for an area scaled 8 by 6, x may be 4.3 off
    // the centre and z 3.3. The local scale serves as the size, which holds while the parents are
    // unscaled and unrotated.
    static bool Inside(Vector3 p, const engine::GameObject& area) {
        Vector3 c = area.transform().position(), s = area.transform().localScale();
        return std::abs(p.x - c.x) <= s.x / 2 + 0.3f && std::abs(p.z - c.z) <= s.z / 2 + 0.3f;
    }
    engine::GameObject* places;
};

TEST_F(PostExitTest, WalksWithPhysicsIntoTheNearestSafeAreaAndStopsThere) {
    Passenger* p = Outside("P", {-1, 0, 0});
    auto* c = p->gameObject().GetComponent<engine::Collider>();
    auto* body = p->gameObject().GetComponent<engine::Rigidbody>();
    auto* b = dynamic_cast<MoveToSafePlaceOnLandBehavior*>(Ask(*p, "MoveToSafePlaceOnLand"));
    ASSERT_NE(b, nullptr);
    w.Step();
    EXPECT_FALSE(c->isTrigger);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    EXPECT_TRUE(places->transform().children()[0]->gameObject().GetComponent<engine::Collider>()->enabled());
    engine::GameObject* area = &places->transform().children()[0]->gameObject();
    EXPECT_TRUE(Inside(b->destinationPosition, *area)) << "a point of the nearer area";
    ASSERT_GT(FramesToComplete(b, 30), 0);
    Vector3 at = p->transform().position();
    EXPECT_TRUE(Inside(at, *area)) << at.x << " " << at.z;
    EXPECT_NEAR(at.y, 0, 0.15f) << "on the ground";
    EXPECT_TRUE(c->isTrigger);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
}

TEST_F(PostExitTest, SpeedRampsCapNearTheGoalAndForLuggage) {
    // From rest the ramp starts at 1.6 m/s and adds 0.03 for a 0.02 s step. From 3.99 the same
    // step would give 4.02, so the second line shows the cap at 4.
    EXPECT_FLOAT_EQ(MoveToSafePlaceOnLandBehavior::kRamp.Next(0, 0.02f), 1.6f + 0.03f);
    EXPECT_FLOAT_EQ(MoveToSafePlaceOnLandBehavior::kRamp.Next(3.99f, 0.02f), 4.0f);
    Passenger* p = Outside("P", {0.5f, 0, 0});
    p->hasLuggage = true;
    auto* b = dynamic_cast<MoveToSafePlaceOnLandBehavior*>(Ask(*p, "MoveToSafePlaceOnLand"));
    float top = 0;
    ASSERT_GT(FramesUntil([&] {
                  top = std::max(top, b->speed);
                  return b->completed;
              }, 60),
              0);
    EXPECT_FLOAT_EQ(top, 1.8f) << "a passenger with luggage walks at most 1.8 m/s";
    EXPECT_LE(b->speed, 1.0f) << "slowed within 0.75 m of the goal";
}

TEST_F(PostExitTest, TheEarlierOfTwoEquallyNearAreasWins) {
    // From the origin both centres are about 22.4 m away (20 along x, 10 along z). From x 1 it is
    // 19 against 21 along x, so the second area wins.
    EXPECT_EQ(MoveToSafePlaceOnLandBehavior::NearestSafeArea({0, 0, 0})->name(), "SafePlace1");
    EXPECT_EQ(MoveToSafePlaceOnLandBehavior::NearestSafeArea({1, 0, 0})->name(), "SafePlace2");
}

TEST_F(PostExitTest, DespairTurnsToTheAircraftAndEndsWithinSevenSeconds) {
    struct Case {
        float heading;  // the aircraft lies this far to the person's left
        bool onTheSpot;
    } cases[] = {{30, false}, {170, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Passenger* p = Outside("P" + std::to_string(++n), {0, 0, 0}, c.heading);
        auto* b = Ask(*p, "DesperatelyLookAtPlane", "1L");
        w.Step();
        if (c.onTheSpot) {
            EXPECT_FLOAT_EQ(Anim(*p).GetFloat("Direction"), -c.heading);
        } else {
            EXPECT_NEAR(Utils::Heading(p->transform().rotation()), 0, 0.5f) << "turned at once";
        }
        EXPECT_EQ(p->chosenExit, "1L");
        int frames = FramesToComplete(b, 10);
        EXPECT_TRUE(Anim(*p).GetBool("Desperate"));
        // At 0.02 s a frame, 7 s are 350 frames. The single step taken above is added back because
        // FramesToComplete starts counting after it.
        EXPECT_NEAR(1 + frames, 351, 1) << "the despair state is never left: 7 s at the latest";
        EXPECT_NEAR(SignedAngleTo(p->transform(), {0, 0, 20}), 0, 6.0f);
    }
}

}  // namespace
