/*
 * Checks the passage through a floor-level door: opening it, walking out or in, and walking out
 * while inflating the life vest. The fixture builds an exit and puts people half a metre inside
 * it, and the tests issue behaviours by name and count frames of 0.02 s. The door's free flag is
 * the shared token: a person first turns to face the door, then takes the token or waits for it,
 * and gives it back at the end or when interrupted. Several tests run a list of cases in one
 * world, so they remove their people, and where needed reset the door, before the next case.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/behaviours/LifeVestBehaviors.h"
#include "game/behaviours/FloorLevelDoorBehaviors.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

// A floor-level exit "1L" at x = -2 facing out of the cabin (-x), with its door model, handle
// and slide, as the cabin scenes build them.
class DoorExitTest : public BehaviorTest {
protected:
    DoorExitTest() {
        MakeExit("1L");
        w.Step();
    }
    // A floor-level exit with its door model, handle and slide; it becomes the fixture's.
    void MakeExit(const std::string& name) {
        // The fixture's pointers move on to the new exit while the earlier ones stay in the world
        // at the same position. A further exit therefore needs a name of its own, or a request by
        // name could reach the wrong door.
        exit = w.world.CreateGameObject(name);
        exit->transform().SetPosition({-2, 0, 0});
        exit->transform().SetRotation(engine::Quaternion::Euler(0, -90, 0));
        model = w.world.CreateGameObject("DoorModel");
        model->transform().SetParent(&exit->transform(), false);
        model->AddComponent<engine::Animator>("Animation/Door");
        handle = w.world.CreateGameObject("HandTarget");
        handle->transform().SetParent(&exit->transform(), false);
        // With the exit turned by -90 degrees, local +z points to -x and local +x to +z. The
        // handle therefore stands at (-1.85, 1.0, 0.3) in the world, slightly inside the cabin and
        // to one side of the doorway.
        handle->transform().SetLocalPosition({0.3f, 1.0f, -0.15f});
        door = exit->AddComponent<Door>();
        door->isFloorLevel = true;
        door->doorModel = model;
        door->handTarget = handle;
        slideModel = w.world.CreateGameObject("SlideModel");
        slideModel->transform().SetParent(&exit->transform(), false);
        slideModel->AddComponent<engine::Animator>("Animation/Slide");
        slide = exit->AddComponent<Slide>();
        slide->slideGameObject = slideModel;
    }
    // A passenger in the doorway area, turned `heading` degrees from the door's heading.
    Passenger* AtDoor(const std::string& name, float heading = 0) {
        Passenger* p = MakePerson(name, {-1.5f, 0, 0});
        p->isSeated = false;
        p->transform().SetRotation(engine::Quaternion::Euler(0, -90 + heading, 0));
        Anim(*p).SetBool("Seated", false);
        Anim(*p).Play("Locomotion.Idle");
        w.Step();
        return p;
    }
    // The same, on the real character model, wearing its vest deflated.
    Passenger* VestedAtDoor(const std::string& name, float heading = 0) {
        engine::GameObject* go = Utility::Instantiate("Prefabs/Characters/PassengerMaleLow");
        go->SetName(name);
        go->transform().SetPosition({-1.5f, 0, 0});
        go->transform().SetRotation(engine::Quaternion::Euler(0, -90 + heading, 0));
        Passenger* p = go->AddComponent<Passenger>();
        p->isSeated = false;
        p->hasLifeVest = true;
        Vest(*p)->gameObject().SetActive(true);
        // Weight 100 is the deflated shape and 0 the inflated one, so inflating runs the weight
        // downwards.
        Vest(*p)->SetBlendShapeWeight(0, 100);
        w.Step();
        Anim(*p).SetBool("Seated", false);
        Anim(*p).Play("Locomotion.Idle");
        w.Step();
        return p;
    }
    static engine::SkinnedMeshRenderer* Vest(Person& p) {
        // Requires a person on a character model that has the neck path, as VestedAtDoor makes,
        // because the result of Find is dereferenced directly.
        return p.transform().Find(life_vest::kNeckPath)->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
    }
    static float Off(const Person& p, const Door& d) {
        return Utils::FloorAngle(p.transform().rotation(), d.transform().rotation());
    }

    engine::GameObject *exit, *model, *handle, *slideModel;
    Door* door;
    Slide* slide;
};

TEST_F(DoorExitTest, OpeningHoldsTheHandleForMostOfTheDoorsSwingThenAsksForTheSlide) {
    struct Case {
        bool animator, onWings, onWater, slideAsked;
        int frames;  // from the start step to completion
    } cases[] = {
        // 0.8 of the door's "Opening" state (2.8 s) after the start step, then one finishing frame.
        {true, false, false, true, 1 + 112 + 1 + 1},
        // Without a door animator the hand follows the door's own 3 s opening.
        {false, false, false, true, 1 + 120 + 1 + 1},
        {true, true, true, false, 1 + 112 + 1 + 1},
        {true, true, false, true, 1 + 112 + 1 + 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animator << c.onWings << c.onWater);
        std::string name = std::to_string(++n) + "R";
        MakeExit(name);
        if (!c.animator) engine::Destroy(model->GetComponent<engine::Animator>());
        // The step lets the new exit start, and the removal of the animator take effect, before
        // the behaviour is asked for.
        w.Step();
        door->isOnWings = c.onWings;
        w.manager->evacuationIsOnWater = c.onWater;
        Passenger* p = AtDoor("Opener", 30);
        auto* b = dynamic_cast<OpenFloorLevelDoorBehavior*>(Ask(*p, "OpenFloorLevelDoor", name));
        ASSERT_NE(b, nullptr);
        w.Step(2);
        EXPECT_TRUE(b->isMoving);
        EXPECT_TRUE(door->opening);
        // The two steps above belong to the count, which runs from the start step.
        int frames = FramesToComplete(b) + 2;
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(slide->deployingRequested, c.slideAsked);
        // Seen from the starting spot the handle lies at a heading of about -49 degrees, while the
        // passenger starts at -60 and the door faces -90. Facing the door would therefore not pass
        // this check.
        EXPECT_LT(std::abs(SignedAngleTo(p->transform(), handle->transform().position())), 1.0f) << "faced the handle";
        engine::Destroy(&p->gameObject());
        w.Step();
    }
}

TEST_F(DoorExitTest, TheOpenedDoorAndItsSlideReachTheirRestingStates) {
    Passenger* p = AtDoor("Opener");
    // Set before the door opens, because this test follows the slide all the way to deployed,
    // while the test above looks only at the request.
    slide->deployable = true;
    Ask(*p, "OpenFloorLevelDoor", "1L");
    EXPECT_GT(FramesUntil([&] { return door->open; }), 0);
    EXPECT_TRUE(model->GetComponent<engine::Animator>()->GetBool("Opened"));
    EXPECT_GT(FramesUntil([&] { return slide->deployed; }), 0);
    EXPECT_TRUE(slideModel->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("SlideFullyDeployed"));
}

TEST_F(DoorExitTest, APersonFacingTheDoorTakesTheTokenOnItsSecondFrameAndPassesThrough) {
    door->open = true;
    // Three degrees off still counts as facing, so the turn ends at once and the token can be
    // taken on the next frame.
    Passenger* p = AtDoor("P", 3);
    QuorvinBehavior* b = Ask(*p, "ExitFLDoorOnRaft", "1L");
    w.Step();  // start step and first frame: facing, the turn ends
    EXPECT_TRUE(door->free);
    w.Step();
    EXPECT_FALSE(door->free);
    EXPECT_EQ(p->chosenExit, "1L");
    float x0 = p->transform().position().x;
    int frames = FramesToComplete(b);
    // Seventy frames are 1.4 s, far more than the turn and the taking of the token need.
    EXPECT_GT(frames, 70) << "the whole exit animation plays";
    EXPECT_LT(p->transform().position().x, x0 - 1.0f) << "carried out through the doorway";
    EXPECT_TRUE(door->free);
}

TEST_F(DoorExitTest, TurnsAtOnceOrOnTheSpotBeforeTakingTheDoor) {
    for (float heading : {30.0f, 120.0f}) {
        SCOPED_TRACE(heading);
        Passenger* p = AtDoor("P", heading);
        Ask(*p, "ExitFLDoorOnWings", "1L");
        w.Step(2);
        // The 40 only tells this test's two headings apart and is no limit taken from the
        // behaviour.
        if (heading < 40) {
            EXPECT_LT(std::abs(Off(*p, *door)), 1.0f) << "turned at once";
        } else {
            // Standing 120 degrees to one side, the person must turn back by the same amount, so
            // the animator gets -120.
            EXPECT_FLOAT_EQ(Anim(*p).GetFloat("Direction"), -heading);
        }
        EXPECT_TRUE(door->free) << "no token before facing the door";
        EXPECT_GT(FramesUntil([&] { return !door->free; }), 0);
        EXPECT_LT(std::abs(Off(*p, *door)), 5.0f);
        // Interrupted while holding the token, the person must give it back. The next heading
        // depends on this, since it starts with the same door.
        Ask(*p, "Idle");
        w.Step(2);
        EXPECT_TRUE(door->free);
        engine::Destroy(&p->gameObject());
        w.Step();
    }
}

TEST_F(DoorExitTest, TwoPeopleAtOneDoorTakeTheTokenInTurn) {
    Passenger* first = AtDoor("First");
    // The second starts 90 degrees off and has to turn first, so the last check shows that it used
    // the wait to face the door.
    Passenger* second = AtDoor("Second", 90);
    engine::Handle<QuorvinBehavior> a(Ask(*first, "EnterFLDoor", "1L"));
    w.Step();
    EXPECT_FALSE(door->free) << "EnterFLDoor takes the door on its first frame";
    QuorvinBehavior* b = Ask(*second, "ExitFLDoorOnRaft", "1L");
    engine::Handle<QuorvinBehavior> hb(b);
    int done = -1, took = -1;
    for (int i = 1; i <= 400 && took < 0; ++i) {
        // Read before the step, so that done records the one frame in which the first's behaviour
        // becomes complete. The handle is tested first because the behaviour may be gone by then.
        bool was = a && a->completed;
        w.Step();
        if (!was && a && a->completed) done = i;
        if (done < 0) {
            EXPECT_FALSE(door->free);
        }
        // While done is unset a taken door still belongs to the first, so a held door counts for
        // the second only afterwards.
        if (hb && !door->free && done > 0) took = i;
    }
    ASSERT_GT(done, 0);
    // The frame the first gives the door back, or the next one: people update in creation order.
    EXPECT_GE(took, done) << "never while the first holds the door";
    EXPECT_LE(took, done + 1) << "at once once it is free";
    EXPECT_LT(std::abs(Off(*second, *door)), 5.0f) << "it waited facing the door";
}

TEST_F(DoorExitTest, AnInterruptedWaiterLeavesTheHoldersTokenAndAnInterruptedPasserGivesItBack) {
    Passenger* first = AtDoor("First");
    Passenger* second = AtDoor("Second");
    engine::Handle<QuorvinBehavior> a(Ask(*first, "EnterFLDoor", "1L"));
    Ask(*second, "EnterFLDoor", "1L");
    w.Step(5);
    ASSERT_FALSE(door->free);
    // The second has been waiting without the token. If its interruption freed the door, a third
    // person could enter while the first is still passing.
    Ask(*second, "Idle");
    w.Step(2);
    EXPECT_FALSE(door->free) << "the first still passes";
    Ask(*first, "Idle");
    w.Step(2);
    EXPECT_TRUE(door->free);
    EXPECT_FALSE(a);
    // The player's controls are given back on interruption too.
    player->transform().SetPosition({-1.5f, 0, 0});
    player->isSeated = false;
    Ask(*player, "ExitFLDoorOnRaft", "1L");
    w.Step(3);
    EXPECT_FALSE(controls->interactionEnabled);
    Ask(*player, "Idle");
    w.Step(2);
    EXPECT_TRUE(controls->interactionEnabled);
    EXPECT_TRUE(door->free);
}

TEST_F(DoorExitTest, TheCombinedPassageInflatesTheVestOnTheWayOutAndGivesTheDoorBack) {
    door->open = true;
    for (const char* name : {"InflateAndExitFLDoorOnRaft", "InflateAndExitFLDoorOnWings"}) {
        SCOPED_TRACE(name);
        Passenger* p = VestedAtDoor("P", 3);
        auto* source = p->gameObject().GetComponent<engine::AudioSource>();
        // Both names must give this type, so the wings variant is held to the same checks as the
        // raft one.
        auto* b = dynamic_cast<InflateAndExitFLDoorOnRaftBehavior*>(Ask(*p, name, "1L"));
        ASSERT_NE(b, nullptr);
        w.Step();  // facing: the turn ends
        EXPECT_TRUE(door->free);
        w.Step();
        EXPECT_FALSE(door->free) << "the door taken on the second frame";
        EXPECT_TRUE(source->isPlaying());
        EXPECT_FLOAT_EQ(source->volume(), 0.7f);
        float x0 = p->transform().position().x, mid = -1;
        engine::Handle<QuorvinBehavior> h(b);
        int frames = FramesUntil([&] {
            engine::AnimatorStateInfo s = Anim(*p).GetCurrentAnimatorStateInfo(0);
            // Takes the weight once, on the first frame past 45 percent of the animation. A vest
            // that snapped from 100 to 0 would fail the range of 10 to 90 checked below.
            if (s.IsName("InflateAndExitOnRaft") && s.normalizedTime > 0.45f && mid < 0) mid = Vest(*p)->GetBlendShapeWeight(0);
            if (s.IsName("InflateAndExitOnRaft")) EXPECT_FALSE(door->free);
            return !h || h->completed;
        });
        // 2.5 / 0.02 is 125 frames. The count starts after the door was taken, so the turn is not
        // part of it.
        EXPECT_GT(frames, int(2.5f / 0.02f)) << "the whole combined animation plays";
        EXPECT_GT(mid, 10.0f);
        EXPECT_LT(mid, 90.0f) << "the vest swells along the gesture";
        // Compared exactly, since the weight must end at 0 and not merely near it.
        EXPECT_EQ(Vest(*p)->GetBlendShapeWeight(0), 0.0f);
        EXPECT_TRUE(p->hasInflatedLiveVest);
        EXPECT_TRUE(door->free);
        // The passage lowers the person's own source to 0.7 while it plays and must restore it, or
        // later sounds would stay quieter.
        EXPECT_FLOAT_EQ(source->volume(), 1.0f) << "the own source given back";
        EXPECT_LT(p->transform().position().x, x0 - 1.0f) << "carried out through the doorway";
        engine::Destroy(&p->gameObject());
        w.Step();
    }
}

TEST_F(DoorExitTest, APersonWithoutItsOwnSourceIsHeardInflatingOnlyNearThePlayer) {
    door->open = true;
    for (float playerDistance : {3.0f, 8.0f}) {
        SCOPED_TRACE(playerDistance);
        playerObject->transform().SetPosition({-1.5f, 0, playerDistance});
        Passenger* p = VestedAtDoor("P");
        // Without a source of its own the person needs one added for the sound, which is the path
        // tested here. Person and player differ only in z, so playerDistance is the exact distance
        // between them.
        engine::Destroy(p->gameObject().GetComponent<engine::AudioSource>());
        w.Step();
        engine::Handle<QuorvinBehavior> b(Ask(*p, "InflateAndExitFLDoorOnRaft", "1L"));
        w.Step(3);
        auto* added = p->gameObject().GetComponent<engine::AudioSource>();
        if (playerDistance < 5) {
            ASSERT_NE(added, nullptr);
            EXPECT_TRUE(added->isPlaying());
            EXPECT_EQ(added->clip()->path(), "Sounds/LifeVest/InflateLifeVest");
            EXPECT_FLOAT_EQ(added->spatialBlend(), 1.0f);
            EXPECT_FLOAT_EQ(added->maxDistance(), 15.0f);
        } else {
            EXPECT_EQ(added, nullptr) << "silent far from the player";
        }
        ASSERT_GT(FramesUntil([&] { return !b || b->completed; }), 0);
        w.Step(2);
        // Holds for both distances: near the player the temporary source is taken away again, and
        // far away none was added.
        EXPECT_EQ(p->gameObject().GetComponent<engine::AudioSource>(), nullptr) << "the added source is removed";
        EXPECT_TRUE(p->hasInflatedLiveVest);
        engine::Destroy(&p->gameObject());
        w.Step();
    }
}

TEST_F(DoorExitTest, AnInterruptedCombinedPassageCountsTheVestInflatedAndFreesOnlyTheDoorItHeld) {
    door->open = true;
    struct Case {
        const char* when;
        float heading;
        bool someoneElseHolds;
        int frames;  // before the interruption
        bool doorFreeAfter;
    } cases[] = {
        {"turning on the spot", 120, false, 3, true},
        {"waiting for the door another holds", 0, true, 10, false},
        {"playing its animation", 0, false, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Passenger* holder = nullptr;
        if (c.someoneElseHolds) {
            holder = AtDoor("Holder");
            Ask(*holder, "EnterFLDoor", "1L");
            // The holder gets a frame of its own to take the door, so that the person tested next
            // really has to wait.
            w.Step();
            ASSERT_FALSE(door->free);
        }
        Passenger* p = VestedAtDoor("P", c.heading);
        Ask(*p, "InflateAndExitFLDoorOnRaft", "1L");
        w.Step(c.frames);
        // Makes sure that the inflation seen afterwards comes from the interruption and not from
        // normal progress.
        EXPECT_FALSE(p->hasInflatedLiveVest);
        Ask(*p, "Idle");
        w.Step(2);
        EXPECT_TRUE(p->hasInflatedLiveVest);
        EXPECT_EQ(Vest(*p)->GetBlendShapeWeight(0), 0.0f);
        EXPECT_EQ(door->free, c.doorFreeAfter);
        engine::Destroy(&p->gameObject());
        if (holder) engine::Destroy(&holder->gameObject());
        w.Step();
        // The holder of the second case is destroyed in the middle of its passage, so the door is
        // reset by hand and the next case starts with a free one.
        door->free = true;
    }
}

TEST_F(DoorExitTest, APersonWhoseCombinedAnimationNeverComesGivesTheDoorBackAfterTheTimeLimit) {
    door->open = true;
    // Still seated as far as its animator knows: no way from there into the passage.
    Passenger* stuck = VestedAtDoor("Stuck");
    // Set after VestedAtDoor has made the person stand, so only the animator is back in its seat
    // while isSeated stays false. The behaviour starts and takes the door, but its animation
    // cannot be reached.
    Anim(*stuck).SetBool("Seated", true);
    Anim(*stuck).Play("Seated.IdleSeated");
    Passenger* next = AtDoor("Next");
    engine::Handle<QuorvinBehavior> a(Ask(*stuck, "InflateAndExitFLDoorOnRaft", "1L"));
    w.Step(2);
    ASSERT_FALSE(door->free);
    engine::Handle<QuorvinBehavior> b(Ask(*next, "ExitFLDoorOnRaft", "1L"));
    // Frames from the one that took the door until the limit is passed.
    int limit = 0;
    // Adds up the frame time in float as a running timer does, because a division could come out
    // one frame off through rounding. The loop ends on the first frame past the limit: a limit of
    // 0.05 would give 3 frames, at 0.02, 0.04 and 0.06.
    for (float waited = 0; !(waited > InflateAndExitFLDoorOnRaftBehavior::kStateTimeLimit); ++limit)
        waited += float(0.02);
    int done = FramesUntil([&] { return !a || a->completed; });
    EXPECT_EQ(done, limit);
    // Giving up still counts the vest as inflated, just as an interruption does.
    EXPECT_TRUE(stuck->hasInflatedLiveVest);
    EXPECT_FALSE(Anim(*stuck).GetCurrentAnimatorStateInfo(0).IsName("InflateAndExitOnRaft"));
    EXPECT_LE(FramesUntil([&] { return !door->free; }), 1) << "the next one takes the door at once";
    EXPECT_GT(FramesToComplete(b.get()), 0);
    EXPECT_TRUE(door->free);
}

}  // namespace
