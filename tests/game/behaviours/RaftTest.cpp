/*
 * Covers the walk to a raft seat, sitting down on it and the player's mere attempt to sit. The
 * walk only aims at a seat, sitting down claims one and keeps it, and the attempt leaves it free,
 * so the tests follow the seats' free flags and colliders beside the person's position. Seats are
 * offered in the order 01A, 01B, 02A, 02B to a walker, but by nearness to somebody sitting down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/RaftBehaviors.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/Slide.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

// The exit "1L" at x = -2 facing out (-x), its slide-raft lying flat on the water outside
// with two rows of two seats facing away from the aircraft: 01A (-4, -0.5), 01B (-4, 0.5),
// 02A (-5, -0.5), 02B (-5, 0.5).
class RaftTest : public BehaviorTest {
protected:
    RaftTest() {
        engine::GameObject* exit = w.world.CreateGameObject("1L");
        exit->transform().SetPosition({-2, 0, 0});
        exit->transform().SetRotation(engine::Quaternion::Euler(0, -90, 0));
        engine::GameObject* model = w.world.CreateGameObject("SlideModel");
        model->transform().SetParent(&exit->transform(), false);
        engine::GameObject* seats = w.world.CreateGameObject("Seats");
        seats->transform().SetParent(&model->transform(), false);
        for (const char* name : {"01A", "01B", "02A", "02B"}) {
            engine::GameObject* place = w.world.CreateGameObject(name);
            place->transform().SetParent(&seats->transform(), false);
            // The second character gives the row and the third the side, so "02B" lands at (-5, 0,
            // 0.5). The position is set in world space after parenting, so the turned exit does
            // not shift it.
            place->transform().SetPosition({name[1] == '1' ? -4.0f : -5.0f, 0, name[2] == 'A' ? -0.5f : 0.5f});
            place->transform().SetRotation(engine::Quaternion::Euler(0, -90, 0));
            auto* box = place->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            box->size = {0.45f, 2.0f, 0.6f};
            box->center = {0, 1.0f, 0};
        }
        // The slide is added after the places and gets its model before the world steps, so that
        // the whole tree is there when it first runs.
        slide = exit->AddComponent<Slide>();
        slide->slideGameObject = model;
        w.Step();
    }
    RaftSeat* Seat(const char* name) { return w.world.Find(name)->GetComponent<RaftSeat>(); }
    // A passenger on the real character model (collider, agent, obstacle) standing at `at`,
    // turned `heading` degrees from facing out of the aircraft.
    Passenger* Outside(const std::string& name, Vector3 at, float heading = 0) {
        engine::GameObject* go = Utility::Instantiate("Prefabs/Characters/PassengerMaleLow");
        go->SetName(name);
        go->transform().SetPosition(at);
        // Heading 0 comes out as -90 degrees about y, the same as the seats, so `heading` is also
        // the angle a person has to turn back before sitting.
        go->transform().SetRotation(engine::Quaternion::Euler(0, -90 + heading, 0));
        Passenger* p = go->AddComponent<Passenger>();
        p->isSeated = false;
        w.Step();
        Anim(*p).SetBool("Seated", false);
        Anim(*p).Play("Locomotion.Idle");
        w.Step();
        return p;
    }
    static float Heading(const engine::Transform& t) { return Utils::Heading(t.rotation()); }

    Slide* slide;
};

TEST_F(RaftTest, TheWalkerGoesToTheFirstFreeSeatWithoutTakingIt) {
    struct Case {
        bool luggage;
        float top;      // m/s
        bool animated;  // the player near: root motion walks the person
    } cases[] = {{false, 2.0f, true}, {true, 1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.luggage);
        // The player's distance decides whether the walker's animator runs: about 6 m away at the
        // start it is on, more than 30 m away it is off and the walk has to work without root
        // motion.
        player->transform().SetPosition(c.animated ? Vector3(0, 0, 2) : Vector3(0, 0, -30));
        // Far enough for the top speed.
        Passenger* p = Outside("P", {6.0f, 0, 0});
        p->hasLuggage = c.luggage;
        auto* b = dynamic_cast<MoveToSafePlaceOnRaftBehavior*>(Ask(*p, "MoveToSafePlaceOnRaft", "1L"));
        ASSERT_NE(b, nullptr);
        w.Step();
        EXPECT_EQ(b->destinationSeat.get(), Seat("01A"));
        float top = 0;
        // The behaviour can be destroyed once it is done, so the handle is tested before `b` is
        // read.
        engine::Handle<QuorvinBehavior> h(b);
        ASSERT_GT(FramesUntil([&] {
                      if (h && !h->completed) EXPECT_EQ(Anim(*p).enabled(), c.animated);
                      // A completed behaviour adds 0, so only speeds from the walk itself count
                      // towards the maximum.
                      if (h) top = std::max(top, h->completed ? 0.0f : b->speed);
                      return !h || h->completed;
                  }),
                  0);
        EXPECT_LT(Vector3::Distance(p->transform().position(), Seat("01A")->transform().position()), 0.1f);
        EXPECT_FLOAT_EQ(top, c.top);
        EXPECT_TRUE(Seat("01A")->free) << "the walk takes no seat";
        // The person is removed so that the next case finds the path and the seat empty again.
        engine::Destroy(&p->gameObject());
        w.Step();
    }
}

TEST_F(RaftTest, TheWalkerSkipsSeatsTakenOnTheWayOrHeldByThePlayer) {
    // The seat's free flag stays true here, so the walker has to look at occupiedByUser as well to
    // pass it over.
    Seat("01A")->occupiedByUser = true;
    Passenger* p = Outside("P", {-2.5f, 0, 0});
    auto* b = dynamic_cast<MoveToSafePlaceOnRaftBehavior*>(Ask(*p, "MoveToSafePlaceOnRaft", "1L"));
    w.Step(10);
    EXPECT_EQ(b->destinationSeat.get(), Seat("01B")) << "the player's place is free only for the player";
    // Taking the seat while the walker is on its way must redirect it within one step, to the next
    // free seat in order.
    Seat("01B")->free = false;
    w.Step();
    EXPECT_EQ(b->destinationSeat.get(), Seat("02A"));
    Vector3 to = Seat("02A")->transform().position() - p->transform().position();
    // Heading is measured from +z towards +x, hence atan2 with x first. A seat straight out along
    // -x would give -90 degrees.
    EXPECT_NEAR(Heading(p->transform()), std::atan2(to.x, to.z) * engine::Mathf::Rad2Deg, 1.0f)
        << "turned to the new seat in the same frame";

    // 01B was taken above, so these three leave no seat at all.
    for (const char* s : {"01A", "02A", "02B"}) Seat(s)->free = false;
    Vector3 at = p->transform().position();
    w.Step();
    // The behaviour may be gone, replaced by another or merely completed; any of these counts as
    // ended.
    EXPECT_FALSE(p->mainBehavior && p->mainBehavior->behaviorName == "MoveToSafePlaceOnRaft" &&
                 !p->mainBehavior->completed)
        << "no seat left: done where it stands";
    EXPECT_LT(Vector3::Distance(p->transform().position(), at), 0.05f);
}

TEST_F(RaftTest, AWalkerIsHeldUpOnlyBySomebodyStandingNearerTheSeat) {
    struct Case {
        float blockerX;  // on the walker's line to 01A, which lies at x -4
        bool heldUp;
    } cases[] = {{-2.5f, true}, {1.6f, false}};
    // The walker starts at x 1.5, which is 5.5 m from the seat. A blocker at -2.5 stands between
    // them, 1.5 m from the seat; one at 1.6 touches the walker from behind but is 5.6 m from the
    // seat, so it must not slow it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockerX);
        Passenger* p = Outside("P", {1.5f, 0, -0.5f});
        Passenger* blocker = Outside("Blocker", {c.blockerX, 0, -0.5f});
        blocker->gameObject().GetComponent<engine::NavMeshObstacle>()->SetEnabled(true);
        // Contact is felt through a trigger on one side.
        p->gameObject().GetComponent<engine::CapsuleCollider>()->isTrigger = true;
        auto* b = dynamic_cast<MoveToSafePlaceOnRaftBehavior*>(Ask(*p, "MoveToSafePlaceOnRaft", "1L"));
        engine::Handle<QuorvinBehavior> h(b);
        // Away from the seat the ramp alone never lowers the speed.
        bool slowed = false;
        float last = 0;
        ASSERT_GT(FramesUntil([&] {
                      // Ends the run before the lines below read the behaviour, which may no
                      // longer exist.
                      if (!h || h->completed) return true;
                      float d = Vector3::Distance(p->transform().position(), Seat("01A")->transform().position());
                      // A drop within 0.75 m of the seat is the normal slowing at the goal and
                      // does not count. The 1e-4 keeps rounding from looking like a drop.
                      slowed |= d > 0.75f && b->speed < last - 1e-4f;
                      last = b->speed;
                      return false;
                  }),
                  0);
        EXPECT_EQ(slowed, c.heldUp);
        engine::Destroy(&p->gameObject());
        engine::Destroy(&blocker->gameObject());
        w.Step();
    }
}

TEST_F(RaftTest, SittingDownTakesTheNearestFreeSeatForGoodAndSettlesOnIt) {
    struct Case {
        float heading;    // off the seat's heading
        // At 3 degrees the gesture starts in the first frame, at 20 one frame later after a
        // correction. At 120 neither frame starts it, because the person first turns on the spot,
        // which -1 stands for.
        int triggerFrame;  // after the start step, the frame that triggers the gesture
    } cases[] = {{3, 1}, {20, 2}, {120, -1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // The sitters of earlier cases keep their seats, so every case needs a seat of its own.
        const char* seatName = n == 0 ? "01A" : n == 1 ? "01B" : "02A";
        ++n;
        // Nearest to the next free seat.
        Vector3 at = Seat(seatName)->transform().position() + Vector3(0.3f, 0, 0);
        Passenger* p = Outside("P", at, c.heading);
        auto* b = dynamic_cast<SeatOnRaftBehavior*>(Ask(*p, "SeatOnRaft", "1L"));
        ASSERT_NE(b, nullptr);
        w.Step();
        EXPECT_EQ(b->mySeat.get(), Seat(seatName));
        EXPECT_FALSE(Seat(seatName)->free) << "taken at the start";
        // The seat's box turns from a trigger into a solid collider when the seat is taken,
        // whereas the mere attempt to sit leaves it a trigger.
        EXPECT_FALSE(Seat(seatName)->gameObject().GetComponent<engine::Collider>()->isTrigger);
        int triggered = b->completeAfterMoving ? 1 : -1;
        if (triggered < 0) {
            w.Step();
            if (b->completeAfterMoving) triggered = 2;
        }
        EXPECT_EQ(triggered, c.triggerFrame);
        if (c.heading > 40) EXPECT_FLOAT_EQ(Anim(*p).GetFloat("Direction"), -c.heading) << "turns on the spot";
        ASSERT_GT(FramesToComplete(b), 0);
        EXPECT_EQ(p->transform().parent(), &Seat(seatName)->transform()) << "rides on the raft";
        EXPECT_LT(Vector3::Distance(p->transform().position(), Seat(seatName)->transform().position()), 1e-3f);
        EXPECT_NEAR(engine::Mathf::DeltaAngle(Heading(p->transform()), Heading(Seat(seatName)->transform())), 0, 0.5f);
        EXPECT_TRUE(p->isSeated);
        // Agent, obstacle and capsule are all off once seated, so the person neither steers nor
        // blocks others and simply follows its parent seat.
        EXPECT_FALSE(p->gameObject().GetComponent<engine::NavMeshAgent>()->enabled());
        EXPECT_FALSE(p->gameObject().GetComponent<engine::NavMeshObstacle>()->enabled());
        EXPECT_FALSE(p->gameObject().GetComponent<engine::CapsuleCollider>()->enabled());
        EXPECT_TRUE(Anim(*p).GetCurrentAnimatorStateInfo(0).IsName("IdleOnRaft"));
    }
}

TEST_F(RaftTest, TwoPeopleSitOnDistinctSeatsAndAnInterruptedOneKeepsItsSeat) {
    Passenger* a = Outside("A", {-3.8f, 0, 0});
    Passenger* b = Outside("B", {-3.8f, 0, 0.1f});
    // Both are asked before the world steps, so they choose in the same step. Distinct seats show
    // that the first choice is already marked as taken when the second is made.
    Ask(*a, "SeatOnRaft", "1L");
    Ask(*b, "SeatOnRaft", "1L");
    w.Step();
    RaftSeat* first = dynamic_cast<SeatOnRaftBehavior*>(a->mainBehavior.get())->mySeat.get();
    RaftSeat* second = dynamic_cast<SeatOnRaftBehavior*>(b->mainBehavior.get())->mySeat.get();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    Ask(*b, "Idle");
    w.Step(2);
    EXPECT_FALSE(second->free) << "a raft seat once taken is never given back";

    // A and B hold the two seats of the front row, so taking the back row leaves C nothing to
    // find.
    for (const char* s : {"02A", "02B"}) Seat(s)->free = false;
    Passenger* c = Outside("C", {-3.0f, 0, 0});
    Vector3 at = c->transform().position();
    auto* late = dynamic_cast<SeatOnRaftBehavior*>(Ask(*c, "SeatOnRaft", "1L"));
    ASSERT_GT(FramesToComplete(late), 0);
    // Unlike the walk, which just ends without a seat, sitting down still plays and leaves the
    // person seated on the spot.
    EXPECT_EQ(late->mySeat.get(), nullptr);
    EXPECT_TRUE(c->isSeated) << "no seat left: sits where it stands";
    EXPECT_LT(Vector3::Distance(c->transform().position(), at), 0.05f);
}

TEST_F(RaftTest, TryingToSitMakesTheGestureOnTheSeatPlaceAndChangesNothing) {
    controls->SetEnabled(false);
    player->isSeated = false;
    // The player starts 0.3 m from 01A, so ending within 1 mm of it shows that the gesture moves
    // the player onto the place.
    player->transform().SetPosition({-4.3f, 0, -0.5f});
    player->transform().SetRotation(engine::Quaternion::Euler(0, -90, 0));
    auto* b = dynamic_cast<TrySeatingOnRaftBehavior*>(Ask(*player, "TrySeatingOnRaft", "1L"));
    ASSERT_NE(b, nullptr);
    w.Step();
    EXPECT_FALSE(controls->interactionEnabled) << "locked even with the controls off";
    EXPECT_EQ(b->mySeat.get(), Seat("01A"));
    ASSERT_GT(FramesToComplete(b), 0);
    EXPECT_TRUE(controls->interactionEnabled);
    EXPECT_TRUE(Seat("01A")->free);
    EXPECT_TRUE(Seat("01A")->gameObject().GetComponent<engine::Collider>()->isTrigger);
    EXPECT_LT(Vector3::Distance(player->transform().position(), Seat("01A")->transform().position()), 1e-3f);
    // No parent is set, so the player is not tied to the raft as a properly seated person is.
    EXPECT_EQ(player->transform().parent(), nullptr);
    EXPECT_FALSE(player->isSeated);
}

}  // namespace
