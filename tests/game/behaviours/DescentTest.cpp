/*
 * Checks how people leave a door by its slide or its jump place: how long the turn takes, when the
 * exit is held and released, where the descent ends and what an interruption leaves behind. The
 * fixture builds both kinds of exit in one world, and a test puts someone at the sill, issues a
 * behaviour by name with Ask and advances the world frame by frame. Tests and behaviours meet in
 * the free flag of the slide or jump place, which is false while someone holds it. Frames last
 * 0.02 s, so the expected frame counts are times divided by that step. A behaviour that may vanish
 * during a test is watched through a Handle, which then reads as null.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/behaviours/DescentBehaviors.h"
#include "game/cabin/JumpPlace.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;
using Phase = JumpAndSlideBehavior::JumpAndSlidePhase;

constexpr float kGround = -1.5f;

// Exit "1L" at x = -2 facing out (-x): a 4 m slide pitched 290 degrees (deployed), the
// ground 1.5 m below the sill; and exit "2L" with a jump place instead.
class DescentTest : public BehaviorTest {
protected:
    DescentTest() {
        w.world.CreateGameObject("TerrainAttachedObjects")->transform().SetPosition({0, kGround, 0});
        engine::GameObject* exit = w.world.CreateGameObject("1L");
        exit->transform().SetPosition({-2, 0, 0});
        model = w.world.CreateGameObject("SlideModel");
        model->transform().SetParent(&exit->transform(), false);
        // Pitch 290 tips the mesh's downward axis outwards and yaw -90 points it at -x. The 4 m
        // box then reaches 4 * sin(70°) = 3.76 m out and drops 4 * cos(70°) = 1.37 m, so its far
        // end lies near x = -5.76. The end positions expected in the tests rest on these numbers.
        model->transform().SetRotation(engine::Quaternion::Euler(290, -90, 0));
        auto* r = model->AddComponent<engine::MeshRenderer>();
        // The box is centred 2 m below its origin, so it hangs from the sill at local y = 0 down
        // to y = -4. Centring it on the origin would put half the slide inside the cabin.
        r->mesh = std::make_shared<engine::Mesh>("Slide", engine::PrimitiveType::Box,
                                                 engine::Bounds({0, -2, 0}, {1.2f, 4, 0.5f}));
        slide = exit->AddComponent<Slide>();
        slide->slideGameObject = model;
        engine::GameObject* jumpExit = w.world.CreateGameObject("2L");
        jumpExit->transform().SetPosition({-2, 0, 5});
        engine::GameObject* spot = w.world.CreateGameObject("Place");
        spot->transform().SetParent(&jumpExit->transform(), false);
        spot->transform().SetRotation(engine::Quaternion::Euler(0, -90, 0));
        jump = jumpExit->AddComponent<JumpPlace>();
        jump->jumpPlaceGameObject = spot;
        w.Step();
    }
    // A passenger standing on the sill of `exit`, facing along the cabin.
    Passenger* OnSill(const std::string& name, Vector3 at = {-1.8f, 0, 0}) {
        Passenger* p = MakePerson(name, at);
        // The person's flag, the animator's parameter and the playing state are set together, so
        // that they agree that the passenger stands.
        p->isSeated = false;
        Anim(*p).SetBool("Seated", false);
        Anim(*p).Play("Locomotion.Idle");
        p->gameObject().AddComponent<engine::CapsuleCollider>()->isTrigger = true;
        auto* body = p->gameObject().AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, the body leaves the movement to the behaviour, and
        // physics does not pull the passenger off the sill.
        body->isKinematic = true;
        body->useGravity = false;
        w.Step();
        return p;
    }
    static bool Jumping(Person& p) { return Anim(p).GetCurrentAnimatorStateInfo(0).IsName("Jump"); }

    engine::GameObject* model;
    Slide* slide;
    JumpPlace* jump;
};

TEST_F(DescentTest, SlideHeightAndRate) {
    float p = 290, g = kGround;
    EXPECT_NEAR(JumpAndSlideBehavior::SlideRate(p), 1.0f / 1.4f, 1e-4f);
    EXPECT_GT(JumpAndSlideBehavior::SlideRate(300), JumpAndSlideBehavior::SlideRate(p)) << "steeper is faster";
    EXPECT_GT(JumpAndSlideBehavior::SlideRate(200), 0.0f) << "a slide too flat for the formula still descends";
    // The height formula changes at 0.35 and both sides must meet there. The later form, 30 * (0.7
    // - t) / 25, gives 0.42 at t = 0.35, the same as the term expected at the seam, so the height
    // is -1.5 + 0.25 - 0.42 = -1.67.
    float before = JumpAndSlideBehavior::SlideHeight(0.3499f, p, g), at = JumpAndSlideBehavior::SlideHeight(0.35f, p, g);
    EXPECT_NEAR(before, at, 1e-3f);
    EXPECT_NEAR(at, g + 0.25f - 30 * 0.35f / 25, 1e-5f);
    // Just before the end the term is 30 * (0.7 - 0.989) / 25 = -0.347, which gives a height of
    // about -0.90. From 0.99 on the result is exactly the ground height, also for values past 1.
    EXPECT_NEAR(JumpAndSlideBehavior::SlideHeight(0.989f, p, g), g + 0.25f - 30 * (0.7f - 0.989f) / 25, 1e-5f);
    EXPECT_FLOAT_EQ(JumpAndSlideBehavior::SlideHeight(0.99f, p, g), g);
    EXPECT_FLOAT_EQ(JumpAndSlideBehavior::SlideHeight(1.2f, p, g), g);
}

TEST_F(DescentTest, OverwingExitsShareTheirSidesSlideAndJumpPlace) {
    engine::GameObject* s = w.world.CreateGameObject("RightOverwingSlide");
    engine::GameObject* j = w.world.CreateGameObject("RightOverwingJumpPlace");
    EXPECT_EQ(DescentObject("RightOverwing1", "Slide"), s);
    EXPECT_EQ(DescentObject("RightOverwing2", "Slide"), s);
    EXPECT_EQ(DescentObject("RightOverwing2", "JumpPlace"), j);
    EXPECT_EQ(DescentObject("1L", "Slide"), &slide->gameObject()) << "a door carries its own";
}

TEST_F(DescentTest, APassengerSlidesDownToTheFarEndAndRisesWithNothingPending) {
    Passenger* p = OnSill("P");
    auto* b = dynamic_cast<JumpAndSlideBehavior*>(Ask(*p, "JumpAndSlide", "1L"));
    ASSERT_NE(b, nullptr);
    // The behaviour is gone by the end of the test, so the last check goes through this handle and
    // not through b.
    engine::Handle<JumpAndSlideBehavior> h(b);
    w.Step();
    EXPECT_EQ(p->chosenExit, "1L");
    // The turn takes a second (the 51st frame passes it), the next frame takes the free slide.
    int waited = FramesUntil([&] { return b->currentPhase == Phase::Jump; });
    // The added 1 is the step taken before the count began. Fifty frames of 0.02 s only just make
    // up the second, so the 51st passes it and the 52nd starts the jump.
    EXPECT_EQ(1 + waited, 52);
    EXPECT_FALSE(slide->free);
    EXPECT_NEAR(Utils::Heading(p->transform().rotation()), -90, 1.0f) << "faces down the slide";
    int freed = FramesUntil([&] { return slide->free; });
    EXPECT_GT(freed, 25) << "the token is held until the middle of the jump";
    EXPECT_TRUE(Jumping(*p));
    ASSERT_GT(FramesUntil([&] { return b->currentPhase == Phase::Slide; }), 0);
    float t0 = b->slidingTime;
    w.Step(10);
    EXPECT_NEAR(b->slidingTime - t0, 10 * 0.02f / 1.4f, 1e-3f) << "a 290-degree slide takes 1.4 s";
    ASSERT_GT(FramesToComplete(b), 0);
    EXPECT_FALSE(Anim(*p).GetBool("RaiseAfterSliding")) << "the trigger is not left pending";
    Vector3 at = p->transform().position();
    EXPECT_NEAR(at.y, kGround, 1e-4f) << "on the ground";
    // The far end is at about x = -5.76, so the bound of -5.5 leaves some 0.26 m of tolerance and
    // still fails for a passenger who stops partway.
    EXPECT_LT(at.x, -2 - 3.5f) << "at the slide's far end";
    EXPECT_NEAR(at.z, 0, 0.1f);
    w.Step(60);
    EXPECT_FALSE(h);
}

TEST_F(DescentTest, ASlideChangedOnTheWayDownIsFollowedToItsNewFarEnd) {
    // The slide is measured once and kept while it stands: a move of its exit or another
    // mesh halfway down must still bring the passenger to the far end it has then.
    struct Case {
        const char* change;
        std::function<void(engine::GameObject& model)> apply;
        float endX;  // the far end at most this far out, across from the exit
    } cases[] = {
        {"the exit moves along the cabin",
         [](engine::GameObject& m) { m.transform().parent()->SetPosition({-2, 0, 1}); }, -2 - 3.5f},
        {"a slide twice as long",
         [](engine::GameObject& m) {
             m.GetComponent<engine::MeshRenderer>()->mesh = std::make_shared<engine::Mesh>(
                 "Slide", engine::PrimitiveType::Box, engine::Bounds({0, -4, 0}, {1.2f, 8, 0.5f}));
         },
         -2 - 7.0f},
    };
    // The cases run in one world and their changes add up: in the second case the exit still
    // stands at z = 1, where the first one moved it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Passenger* p = OnSill(std::string("P ") + c.change);
        auto* b = dynamic_cast<JumpAndSlideBehavior*>(Ask(*p, "JumpAndSlide", "1L"));
        ASSERT_NE(b, nullptr);
        ASSERT_GT(FramesUntil([&] { return b->currentPhase == Phase::Slide; }), 0);
        // Five frames advance the slide by 5 * 0.02 / 1.4, about 0.07 of its length, so the
        // passenger is already sliding when the change comes.
        w.Step(5);
        c.apply(*model);
        ASSERT_GT(FramesToComplete(b), 0);
        Vector3 at = p->transform().position();
        EXPECT_LT(at.x, c.endX);
        // Compared with the exit's present z and not a constant, because the first case moves the
        // exit.
        EXPECT_NEAR(at.z, model->transform().parent()->position().z, 0.1f);
        w.Step(60);
    }
}

TEST_F(DescentTest, TheSecondJumpsOnceTheFirstIsHalfwayThroughItsJump) {
    Passenger* first = OnSill("First");
    Passenger* second = OnSill("Second", {-1.6f, 0, 0.3f});
    engine::Handle<QuorvinBehavior> a(Ask(*first, "JumpAndSlide", "1L"));
    w.Step(5);
    auto* b = dynamic_cast<JumpAndSlideBehavior*>(Ask(*second, "JumpAndSlide", "1L"));
    int half = -1, second_jumps = -1;
    for (int i = 1; i <= 300 && second_jumps < 0; ++i) {
        w.Step();
        // The first passenger's behaviour may end inside this loop. The handle then yields null,
        // the cast passes null on, and the check of fa skips the frame.
        auto* fa = dynamic_cast<JumpAndSlideBehavior*>(a.get());
        if (half < 0 && fa && fa->hasJumped) half = i;
        if (b->currentPhase == Phase::Jump) second_jumps = i;
    }
    ASSERT_GT(half, 0);
    // The second may start in the very frame the first lets go or in the one after, depending on
    // which of them updates first.
    EXPECT_GE(second_jumps, half);
    EXPECT_LE(second_jumps, half + 1) << "not when the first reaches the ground";
    EXPECT_TRUE(a) << "the first is still on its way";
}

TEST_F(DescentTest, AnInterruptedJumpBeforeItsMiddleLeavesTheSlideFree) {
    Passenger* p = OnSill("P");
    auto* b = dynamic_cast<JumpAndSlideBehavior*>(Ask(*p, "JumpAndSlide", "1L"));
    ASSERT_GT(FramesUntil([&] { return b->currentPhase == Phase::Jump; }), 0);
    w.Step(5);
    // Both conditions must hold before the interruption: the slide is taken but the middle of the
    // jump, where it is normally released, is not yet reached. Otherwise the last check would
    // prove nothing.
    ASSERT_FALSE(b->hasJumped);
    ASSERT_FALSE(slide->free);
    Ask(*p, "Idle");
    w.Step(2);
    EXPECT_TRUE(slide->free);
}

TEST_F(DescentTest, ThePlayerJumpsDownEvenFromAHeldPlaceAndPhysicsTakesTheFall) {
    // The flag is set by hand with no holder behind it, so whatever frees it later must be the
    // player's jump.
    jump->free = false;  // an AI person stands there
    Passenger* ai = OnSill("AI", {-1.8f, 0, 5.5f});
    engine::Handle<JumpDownBehavior> waiting(dynamic_cast<JumpDownBehavior*>(Ask(*ai, "JumpDown", "2L")));
    w.Step(40);
    EXPECT_EQ(waiting->currentPhase, JumpDownBehavior::JumpDownPhase::Wait) << "an AI person waits";
    Ask(*ai, "Idle");
    w.Step(2);
    EXPECT_FALSE(jump->free) << "a waiter gives back nothing";

    playerObject->transform().SetPosition({-1.8f, 0, 5.3f});
    player->isSeated = false;
    Anim(*player).SetBool("Seated", false);
    Anim(*player).Play("Locomotion.Idle");
    auto* capsule = playerObject->AddComponent<engine::CapsuleCollider>();
    capsule->isTrigger = true;
    auto* body = playerObject->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    w.Step();
    auto* b = dynamic_cast<JumpDownBehavior*>(Ask(*player, "JumpDown", "2L"));
    ASSERT_NE(b, nullptr);
    w.Step(2);
    EXPECT_FALSE(controls->interactionEnabled);
    EXPECT_FALSE(body->useGravity);
    // With the two steps above this makes 26 frames. Half a second is 25 frames, and one more is
    // needed to pass it. A player who waited for the held place would never arrive here.
    EXPECT_EQ(FramesUntil([&] { return b->currentPhase == JumpDownBehavior::JumpDownPhase::Jump; }), 24)
        << "half a second's turn, no waiting";
    EXPECT_NEAR(playerObject->transform().position().z, 5, 0.05f) << "pulled onto the place";
    ASSERT_GT(FramesUntil([&] { return b->hasJumped; }), 0);
    // From the middle of the jump the body is handed to physics: the capsule turns solid so that
    // it can land, and gravity is switched on.
    EXPECT_FALSE(capsule->isTrigger);
    EXPECT_TRUE(body->useGravity);
    EXPECT_TRUE(jump->free);
    ASSERT_GT(FramesToComplete(b), 0);
    EXPECT_EQ(playerObject->GetComponent<engine::AudioSource>()->clip()->path(), "Sounds/DunmereSounds/Shared/Land");
    w.Step(2);
    EXPECT_TRUE(controls->interactionEnabled);
}

}  // namespace
