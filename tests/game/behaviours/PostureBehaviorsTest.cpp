/*
 * Drives belt, brace, standing, sitting, bending, pushing and leaning gestures one frame at a time
 * and compares the person's flags with the animator. A flag may change part-way through a gesture,
 * at its end or on interruption, so the tests look at more than the final state. Where gestures
 * are chained on one person, each starts from the pose the former one left, and their order
 * matters.
 */
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/BraceBehaviors.h"
#include "game/behaviours/PushBehavior.h"
#include "game/behaviours/SeatBeltBehaviors.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

class PostureTest : public BehaviorTest {};

// Counts the starts of the player's audio source over a run.
struct PlayCounter {
    engine::AudioSource* source;
    bool was = false;
    int starts = 0;
    // Counts only the change from silent to playing, so silent, playing, playing, silent, playing
    // gives 2. It has to run once per frame, or a stop and restart between two samples would go
    // unseen.
    void Sample() {
        bool now = source->isPlaying();
        if (now && !was) ++starts;
        was = now;
    }
};

TEST_F(PostureTest, ThePlayersBeltStartsAtOnceSoundsOnceAndLocksTheControlsMeanwhile) {
    for (const char* name : {"FastenSeatBelt", "UnfastenSeatBelt"}) {
        SCOPED_TRACE(name);
        bool fastening = std::string(name) == "FastenSeatBelt";
        // The flag starts as the opposite of the expected result, so the check at the end cannot
        // pass unless the gesture changed it.
        player->hasSeatBeltFastened = !fastening;
        QuorvinBehavior* b = Ask(*player, name);
        PlayCounter sound{playerObject->GetComponent<engine::AudioSource>()};
        w.Step();  // the start step
        w.Step();  // no delay for the player: the trigger
        sound.Sample();
        EXPECT_EQ(player->hasSeatBeltFastened, fastening ? true : true) << "set at the trigger; cleared at the end";
        // The cross-fade into the gesture may still be running in this frame, so either a
        // transition or the finished state counts. The animator state bears the same name as the
        // behaviour.
        EXPECT_TRUE(Anim(*player).IsInTransition(0) || Anim(*player).GetCurrentAnimatorStateInfo(0).IsName(name));
        EXPECT_FALSE(controls->interactionEnabled);
        int frames = FramesUntil([&] {
            sound.Sample();
            return !engine::Handle<QuorvinBehavior>(b) || b->completed;
        });
        EXPECT_GT(frames, 40) << "the whole gesture plays first";
        EXPECT_EQ(sound.starts, 1);
        EXPECT_EQ(sound.source->clip()->path(), "Sounds/Plane/SeatBeltsOpen");
        EXPECT_EQ(player->hasSeatBeltFastened, fastening);
        // The unlock is checked two frames after completion, not in the completing frame itself.
        w.Step(2);
        EXPECT_TRUE(controls->interactionEnabled);
    }
}

// Both flags end up true, but by different ways. Fastening has set its flag at the trigger, and
// destroying the behaviour does not take it back. The brace has not set its flag after three
// frames, and it is the interruption by Idle that sets it.
TEST_F(PostureTest, AnInterruptedFasteningStaysFastenedAndAnInterruptedBraceStillBraces) {
    Passenger* p = MakePerson("P");
    QuorvinBehavior* fasten = Ask(*p, "FastenSeatBelt");
    ASSERT_GE(FramesUntil([&] { return p->hasSeatBeltFastened; }), 3) << "after the start step and the delay";
    fasten->SafelyDestroy();
    w.Step(3);
    EXPECT_TRUE(p->hasSeatBeltFastened);
    Ask(*p, "Brace");
    w.Step(3);
    EXPECT_FALSE(p->isBracing);
    Ask(*p, "Idle");
    w.Step();
    EXPECT_TRUE(p->isBracing);
}

// Each row gets a fresh seated person. `before` puts the person in the state the gesture needs and
// may be null, `after` tells whether the gesture did its work. StandUp must clear isSeated yet
// keep currentSeat, since standing up alone does not give the seat away.
TEST_F(PostureTest, EachGestureCompletesAndSetsItsFlag) {
    struct Case {
        const char* name;
        const char* target;
        std::function<void(Passenger&)> before;
        std::function<bool(Passenger&)> after;
        float atLeast;  // seconds of animation before completion
    } cases[] = {
        {"FastenSeatBelt", "", nullptr, [](Passenger& p) { return p.hasSeatBeltFastened; }, 1.0f},
        {"UnfastenSeatBelt", "", [](Passenger& p) { p.hasSeatBeltFastened = true; },
         [](Passenger& p) { return !p.hasSeatBeltFastened; }, 1.0f},
        {"Brace", "", nullptr, [](Passenger& p) { return p.isBracing && Anim(p).GetBool("Brace"); }, 0.3f},
        {"StandUp", "", nullptr, [](Passenger& p) { return !p.isSeated && p.currentSeat; }, 1.0f},
        {"Push", "Left", nullptr, [](Passenger& p) { return p.isSeated; }, 1.5f},
        {"Lean", "Left", nullptr, [](Passenger& p) { return Anim(p).GetInteger("IdleVariant") == 0; }, 0.9f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Passenger* p = MakePerson(c.name, Vector3(0, 0, 0));
        Seat(*p, 5, Vector3(1, 0, 2));
        w.Step();
        if (c.before) c.before(*p);
        QuorvinBehavior* b = Ask(*p, c.name, c.target);
        int frames = FramesToComplete(b);
        ASSERT_GT(frames, 0);
        // Turns the frame count into seconds: 1.0 s needs at least 50 frames, 0.3 s needs 15.
        EXPECT_GE(frames * 0.02f, c.atLeast);
        EXPECT_TRUE(c.after(*p));
    }
}

TEST_F(PostureTest, StandingGesturesSitDownBendAndRise) {
    Passenger* p = MakePerson("Standing", Vector3(0, 0, 0));
    Anim(*p).SetBool("Seated", false);
    Anim(*p).SetBool("OnSeatBlock", false);
    p->isSeated = false;
    // Gives the animator 1.6 s to leave the seated pose; the assertion below stops the test if it
    // has not, as the later steps assume a standing person.
    w.Step(80);
    ASSERT_TRUE(Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("Locomotion.Idle"));

    QuorvinBehavior* rise = Ask(*p, "Rise");
    p->isBentDown = true;  // a stale flag: a person already standing is left as it is
    EXPECT_EQ(FramesToComplete(rise), 1) << "done in its first frame";
    EXPECT_TRUE(p->isBentDown);

    // The stale flag from above is still true here, yet the gesture plays, so BendDown does not
    // take the flag alone as proof of the pose.
    EXPECT_GT(FramesToComplete(Ask(*p, "BendDown")), 10);
    EXPECT_TRUE(p->isBentDown);
    EXPECT_TRUE(Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("WalkBentDown"));
    EXPECT_GT(FramesToComplete(Ask(*p, "Rise")), 10);
    EXPECT_FALSE(p->isBentDown);
    EXPECT_TRUE(Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    EXPECT_GT(FramesToComplete(Ask(*p, "Push", "Forward")), 70);
    EXPECT_GT(FramesToComplete(Ask(*p, "SitDown")), 70);
    EXPECT_TRUE(p->isSeated);
    EXPECT_TRUE(Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("IdleSeated"));
}

TEST_F(PostureTest, UnbraceOfSomebodyNotBracingClearsTheFlagAtOnce) {
    Passenger* p = MakePerson("P");
    w.Step();
    // Only the flag is set and the animator never entered the brace pose, so there is no way out
    // to play and one frame is enough.
    p->isBracing = true;
    EXPECT_EQ(FramesToComplete(Ask(*p, "Unbrace")), 1);
    EXPECT_FALSE(p->isBracing);
}

TEST_F(PostureTest, ABracedPersonUnbracesOnceThePoseIsLeft) {
    Passenger* p = MakePerson("P");
    ASSERT_GT(FramesToComplete(Ask(*p, "Brace")), 0);
    QuorvinBehavior* unbrace = Ask(*p, "Unbrace");
    int frames = FramesToComplete(unbrace);
    EXPECT_GE(frames, 15) << "the way out of the pose plays first";
    EXPECT_FALSE(p->isBracing);
    EXPECT_TRUE(Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("IdleSeated"));
}

TEST_F(PostureTest, StandingUpBeltedOnlyTriesAndIsToldOff) {
    Passenger* p = MakePerson("Belted");
    Seat(*p, 3, Vector3(0, 0, 1));
    p->hasSeatBeltFastened = true;
    QuorvinBehavior* b = Ask(*p, "StandUp");
    bool heard = false;
    auto* source = p->gameObject().GetComponent<engine::AudioSource>();
    int frames = FramesUntil([&] {
        // Gathered frame by frame, because the sound may be over by the time the gesture
        // completes.
        heard = heard || source->isPlaying();
        return !engine::Handle<QuorvinBehavior>(b) || b->completed;
    });
    EXPECT_GT(frames, 70);
    EXPECT_TRUE(heard);
    EXPECT_EQ(source->clip()->path(), "Sounds/Passengers/WrongBehavior");
    EXPECT_TRUE(p->isSeated);
    EXPECT_TRUE(p->hasSeatBeltFastened);
    EXPECT_TRUE(Anim(*p).GetBool("Seated"));
}

TEST_F(PostureTest, BraceMeasuresTheSeatBackAheadTowardsTheCabinFront) {
    // The cabin's front lies toward -z here: the ray must look that way.
    w.world.CreateGameObject("AircraftFront")->transform().SetPosition({0, 1, -20});
    engine::GameObject* back = w.world.CreateGameObject("SeatBack");
    back->SetLayer(engine::Layers::NameToLayer("BraceTarget"));
    back->transform().SetPosition({0, 1.3f, -0.8f});
    // The box is 0.1 m deep around z -0.8, so its near face is at z -0.75. The head is at z 0 and
    // the same height, which gives 0.75 m, less the 0.02 m margin.
    back->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.6f, 0.1f};
    Passenger* p = MakePerson("P");
    engine::Transform* t = &p->transform();
    // Each bone becomes the child of the one before, so after the loop `t` is the head, and only
    // the head is moved.
    for (const char* bone : {"Bip001 Pelvis", "Bip001 Spine", "Bip001 Spine1", "Bip001 Spine2", "Bip001 Neck",
                             "Bip001 Head"})
        t = &w.world.CreateGameObject(bone, t)->transform();
    t->SetPosition({0, 1.3f, 0});
    Seat(*p, 1, Vector3(0, 0, 0));
    auto* brace = static_cast<BraceBehavior*>(Ask(*p, "Brace"));
    w.Step();
    EXPECT_NEAR(brace->BraceDistance(), 0.75f - 0.02f, 1e-3f);
    // With the seat back gone the distance falls to the 0.5 m default less the margin, which shows
    // that it is measured again while the behaviour runs.
    back->SetActive(false);
    w.Step();
    EXPECT_NEAR(brace->BraceDistance(), 0.5f - 0.02f, 1e-3f) << "nothing ahead";
}

TEST_F(PostureTest, BraceLeavesAStandingPersonWhereItStands) {
    Passenger* p = MakePerson("Standing", Vector3(0.3f, 0, 4));
    p->isSeated = false;
    Ask(*p, "Brace");
    w.Step(5);
    EXPECT_EQ(p->transform().position(), Vector3(0.3f, 0, 4));
}

}  // namespace
