/*
 * Follows people out through an overwing hatch: opening it, climbing through, inflating a vest and
 * walking to a place on the wing. The fixture builds two mirrored exits with their slides and
 * walkable wings, and helpers put a passenger beside a hatch or out on the wing. Tests ask for a
 * behaviour by name and exit, step 20 ms frames and compare positions, flags and timing with
 * worked values. Door::free is the token shared by everyone at an exit: a climber clears it before
 * aligning with the seat and sets it again when done or interrupted. Steering and head weight are
 * also checked as plain functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/behaviours/BehaviorSupport.h"
#include "game/behaviours/OverwingBehaviors.h"
#include "game/behaviours/WingWalkBehaviors.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// Height of the wing's walkable top; the places people walk to lie on it, while the cabin floor is
// at y 0.
constexpr float kWingY = -0.35f;

// Hatches "LeftOverwing1" (x = -2) and "RightOverwing2" (x = 2) beside seats 0.5 m inside,
// each with its wing's slide; the wings walkable 0.35 m below the cabin floor.
class OverwingTest : public BehaviorTest {
protected:
    // Both exits come from one recipe: side is -1 for the left and 1 for the right, and mirrors
    // each x position and the exit's yaw.
    OverwingTest() {
        for (const char* name : {"LeftOverwing1", "RightOverwing2"}) {
            float side = name[0] == 'L' ? -1.0f : 1.0f;
            engine::GameObject* exit = w.world.CreateGameObject(name);
            exit->transform().SetPositionAndRotation({side * 2, 0, 0}, Quaternion::Euler(0, side * 90, 0));
            engine::GameObject* hatch = Child(*exit, "HatchModel", {side * 2, 0.95f, 0});
            Child(*exit, "OutsideRespawnPlace", {side * 2.7f, kWingY, 0});
            Child(*exit, "SlidePlace", {side * 4.2f, kWingY, -1});
            Child(*exit, "JumpPlace", {side * 4.6f, kWingY, -1.2f});
            Child(*exit, "SafePlace", {side * 4.5f, kWingY, 1});
            Door* d = exit->AddComponent<Door>();
            d->doorModel = hatch;
            d->isOnWings = true;
            // Drops the final digit, so "LeftOverwing1" gives "LeftOverwingSlide" and
            // "LeftOverwingWing"; SlideOf() finds the slide by the same rule.
            std::string stem = std::string(name).substr(0, std::string(name).size() - 1);
            w.world.CreateGameObject(stem + "Slide")->AddComponent<Slide>();
            auto* wing = w.world.CreateGameObject(stem + "Wing")->AddComponent<engine::NavMeshSurface>();
            // The slab is 0.1 m thick and centred 0.05 m below kWingY, which puts its top exactly
            // at kWingY. It reaches from 2 to 8 m out and from z -3 to 3.
            wing->center = {side * 5, kWingY - 0.05f, 0};
            wing->size = {6, 0.1f, 6};
        }
        w.Step();
    }
    engine::GameObject* Child(engine::GameObject& parent, const std::string& name, Vector3 at) {
        engine::GameObject* go = w.world.CreateGameObject(name);
        // Parented first and placed afterwards, so `at` is a world position and the exit's quarter
        // turn does not swing it.
        go->transform().SetParent(&parent.transform(), false);
        go->transform().SetPosition(at);
        return go;
    }
    Door* DoorOf(const std::string& exit) { return w.world.Find(exit)->GetComponent<Door>(); }
    engine::GameObject* Hatch(const std::string& exit) { return DoorOf(exit)->doorModel.get(); }
    Slide* SlideOf(const std::string& exit) {
        return w.world.Find(exit.substr(0, exit.size() - 1) + "Slide")->GetComponent<Slide>();
    }
    // A passenger seated beside the hatch of `exit`, with what a passenger template carries
    // for walking.
    template <class P = Passenger>
    P* Beside(const std::string& exit, const std::string& name, int row = 10) {
        float side = exit[0] == 'L' ? -1.0f : 1.0f;
        P* p = MakePerson<P>(name);
        // The "template" keyword is required here because p's type depends on the template
        // parameter P.
        p->gameObject().template AddComponent<engine::CapsuleCollider>()->isTrigger = true;
        auto* body = p->gameObject().template AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* agent = p->gameObject().template AddComponent<engine::NavMeshAgent>();
        // Walking starts switched off, as does the obstacle below; the wing walk tests check that
        // the agent is off again after arrival and the obstacle on.
        agent->SetEnabled(false);
        agent->stoppingDistance = 0.2f;
        p->gameObject().template AddComponent<engine::NavMeshObstacle>()->SetEnabled(false);
        // Each row lies one metre further along z: row 10 at 0, row 11 at 1 and row 12 at 2, so
        // several people can wait without overlapping.
        seats.push_back(Seat(*p, row, {side * 1.5f, 0, float(row - 10)}));
        w.Step();
        return p;
    }
    // A passenger standing just outside "LeftOverwing1", kitted out like one seated.
    Passenger* OnTheWing(const std::string& name) {
        Passenger* p = Beside("LeftOverwing1", name);
        // Seat, flag and animator are separate state, and all of them must say "standing" before a
        // walk is asked for.
        p->AssignSeat(nullptr);
        p->isSeated = false;
        // Starts at cabin floor height, 0.35 m above the wing, so a walker has to come down to it.
        p->transform().SetPosition({-2.7f, 0, 0});
        Anim(*p).SetBool("Seated", false);
        Anim(*p).Play("Locomotion.Idle");
        w.Step();
        return p;
    }
    // Frames until the hatch of `exit` starts moving (the opening has begun).
    int UntilOpening(const std::string& exit) {
        // Gives up after one second. Later frame counts in the hatch test start from the frame
        // this returns on.
        return FramesUntil([&] { return DoorOf(exit)->opening; }, 1.0f);
    }

    // Keeps a reference to each seat after its passenger has given it up.
    std::vector<SeatRef> seats;
};

// The axis (unit) and angle (degrees) of the turn from `a` to `b`, in `a`'s own frame.
std::pair<Vector3, float> TurnBetween(Quaternion a, Quaternion b) {
    // With the inverse of `a` on the left, the remaining turn is expressed in a's own axes, the
    // frame in which the hatch rates are given.
    Quaternion r = Quaternion::Inverse(a) * b;
    // A quaternion and its negative are the same turn; keeping w positive picks the one of at most
    // 180 degrees.
    if (r.w < 0) r = {-r.x, -r.y, -r.z, -r.w};
    // This is the sine of half the angle. A turn of 60 degrees about y has y 0.5 and w 0.866, so
    // atan2 gives 30 and doubling gives 60. It also divides the axis, so `a` and `b` must differ.
    float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return {Vector3(r.x / s, r.y / s, r.z / s), 2 * std::atan2(s, r.w) * engine::Mathf::Rad2Deg};
}

TEST_F(OverwingTest, TheHatchTiltsThenIsCarriedOutAndDropsAndTheExitOpens) {
    struct Case {
        const char* exit;
        bool onWater;
        // The right hatch mirrors the left: every sign flips, while the 17 degrees per second
        // about x and the lift stay the same.
        float s, sx, sz;  // signs of the y/z turns and of the x and z moves
    } cases[] = {{"LeftOverwing1", false, 1, -1, 1}, {"RightOverwing2", true, -1, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        w.manager->evacuationIsOnWater = c.onWater;
        Passenger* p = Beside(c.exit, std::string("P") + c.exit);
        engine::GameObject* hatch = Hatch(c.exit);
        // Taken before the behaviour is asked for, as the baseline for the turn and for every
        // later move.
        Quaternion turned0 = hatch->transform().rotation();
        Vector3 at0 = hatch->transform().position();
        QuorvinBehavior* b = Ask(*p, "OpenOverwingDoor", c.exit);
        ASSERT_TRUE(b);
        ASSERT_GT(UntilOpening(c.exit), 0);
        EXPECT_FALSE(DoorOf(c.exit)->open);

        // First third: 83 frames of 20 ms (1.66 s) turn it about its own axes at 17, 8s and
        // 8s degrees per second, without moving it.
        w.Step(83);
        auto [axis, angle] = TurnBetween(turned0, hatch->transform().rotation());
        Vector3 rate(17, c.s * 8, c.s * 8);
        // The rate has a length of sqrt(289 + 64 + 64), about 20.4 degrees per second, so 1.66 s
        // gives about 33.9 degrees.
        EXPECT_NEAR(angle, 1.66f * rate.magnitude(), 0.1f);
        // A dot product of 1 needs the same axis and the same sense, so a sign wrong for this side
        // fails here even when the angle is right.
        EXPECT_NEAR(Vector3::Dot(axis, rate.normalized()), 1.0f, 1e-3f);
        EXPECT_LT(Vector3::Distance(hatch->transform().position(), at0), 1e-4f);
        Quaternion turned1 = hatch->transform().rotation();

        // Second third: moved at 1.2 m/s out and along, 0.2 m/s up; no body until 3.125 s.
        w.Step(73);  // 3.12 s
        Vector3 moved = hatch->transform().position() - at0;
        // Frames 84 to 156 carry it for 73 x 0.02 = 1.46 s, which is 1.752 m along x and z and
        // 0.292 m up.
        EXPECT_NEAR(moved.x, c.sx * 1.2f * 1.46f, 1e-3f);
        EXPECT_NEAR(moved.y, 0.2f * 1.46f, 1e-3f);
        EXPECT_NEAR(moved.z, c.sz * 1.2f * 1.46f, 1e-3f);
        EXPECT_LT(Quaternion::Angle(turned1, hatch->transform().rotation()), 1e-3f) << "no more turning";
        EXPECT_FALSE(hatch->GetComponent<engine::Rigidbody>());
        w.Step(1);  // 3.14 s
        auto* body = hatch->GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(body) << "it drops free after 3.125 s";
        EXPECT_TRUE(body->useGravity && !body->isKinematic);
        w.Step(10);  // 3.34 s: the carrying is over
        // Frames 84 to 166 carry it for 1.66 s, about 1.99 m each way. Height is not compared any
        // more because gravity now acts on the body, and the tolerance is ten times wider.
        moved = hatch->transform().position() - at0;
        EXPECT_NEAR(moved.x, c.sx * 1.2f * 1.66f, 1e-2f);
        EXPECT_NEAR(moved.z, c.sz * 1.2f * 1.66f, 1e-2f);

        // Then the person gets up; the behaviour sees it standing beside its seat on the
        // next frame and opens the exit on the one after.
        EXPECT_FALSE(b->completed);
        ASSERT_GT(FramesUntil([&] { return InState(Anim(*p), "IdleOnSeatBlockStill"); }, 3), 0);
        w.Step(1);
        EXPECT_FALSE(DoorOf(c.exit)->open);
        w.Step(1);
        EXPECT_TRUE(b->completed);
        EXPECT_FALSE(Anim(*p).GetBool("Seated"));
        Door* d = DoorOf(c.exit);
        EXPECT_TRUE(d->open);
        EXPECT_FALSE(d->opening);
        EXPECT_TRUE(hatch->GetComponent<engine::NavMeshObstacle>()) << "people walk round the fallen hatch";
        EXPECT_EQ(SlideOf(c.exit)->deployingRequested, !c.onWater) << "the wing slide only on land";
        // The completed behaviour has to hand over, leaving the person idle rather than stuck in
        // the opening.
        w.Step(2);
        EXPECT_EQ(p->MainBehaviorName(), "Idle");
    }
}

TEST_F(OverwingTest, TheHeadLooksOutWhileTheHatchComesOut) {
    // Frames of 20 ms, each weighed at the opening's time after it: 1 from 0.92 s; down 1.1
    // per second from 2.5 s; 0 from 3.333 s.
    struct Sample {
        int frame;
        float weight;
    } samples[] = {{23, 0.506f}, {45, 0.99f}, {46, 1.0f}, {124, 1.0f}, {125, 0.978f}, {166, 0.076f}, {167, 0.0f}};
    float weight = 0;
    int k = 0;
    for (const Sample& s : samples) {
        // The weight builds on that of the frame before, so k and weight run on across samples and
        // the samples must be in ascending order.
        while (k < s.frame) {
            ++k;
            // Each frame changes the weight by 1.1 x 0.02 = 0.022: frame 23 gives 0.506, and frame
            // 46 would give 1.012 but is held at 1. Frame 125 begins the fall, and 42 frames of it
            // leave 0.076 at frame 166. Frame 167 is past 3.333 s and goes straight to 0.
            weight = OpenOverwingDoorBehavior::NextLookAtWeight(weight, float(k) * 0.02f, 0.02f);
        }
        EXPECT_NEAR(weight, s.weight, 1e-3f) << "frame " << s.frame;
    }
}

TEST_F(OverwingTest, ThePlayerIsLockedWhileOpeningAndUnlockedOnlyWhileTheClockRuns) {
    for (float clock : {1.0f, 0.0f}) {
        SCOPED_TRACE(clock);
        Seat(*player, 10, {-1.5f, 0, 0});
        Anim(*player).Play("Seated.IdleSeated");
        // Each pass starts unlocked, so the lock seen two frames later comes from this opening.
        controls->EnableInteraction();
        QuorvinBehavior* b = Ask(*player, "OpenOverwingDoor", "LeftOverwing1");
        ASSERT_TRUE(b);
        w.Step(2);
        EXPECT_FALSE(controls->interactionEnabled);
        // The hatch is out once the player stands beside the seat; the next frame completes.
        ASSERT_GT(FramesUntil([&] { return InState(Anim(*player), "IdleOnSeatBlockStill"); }, 8), 0);
        EXPECT_FALSE(b->completed);
        // Changed only now, just before completion, so the hatch and the standing up run alike in
        // both passes and the clock affects just the final unlock.
        w.manager->simulationClockSpeed = clock;
        ASSERT_GT(FramesToComplete(b, 3), 0);
        EXPECT_EQ(controls->interactionEnabled, clock != 0.0f);
        w.manager->simulationClockSpeed = 1.0f;
        // Frees the seat and marks the exit closed again, ready for the next pass.
        player->AssignSeat(nullptr);
        DoorOf("LeftOverwing1")->open = false;
    }
}

TEST_F(OverwingTest, TheClimbTakesTheTokenAlignsWithTheSeatAndLeavesItOnTheWing) {
    // The first frame takes the token and, within 5 cm of the seat's place, triggers the
    // climb; 0.2 m off it starts aligning instead, moves for 11 frames (the 0.2 s runs out
    // on the 11th, as 20 ms steps add up) and triggers on the 13th.
    struct Case {
        float off;  // from the seat's place
        int triggerFrame;
    } cases[] = {{0.0f, 1}, {0.008f, 1}, {0.2f, 13}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off);
        Passenger* p = Beside("LeftOverwing1", "Climber" + std::to_string(i++));
        SeatRef seat = p->currentSeat;
        Door* d = DoorOf("LeftOverwing1");
        d->open = true;
        // Displaced after seating, since Beside() puts the passenger exactly on the seat's place.
        p->transform().SetPosition(seat->gameObject->transform().position() + Vector3(c.off, 0, 0));
        Vector3 before = p->transform().position();
        QuorvinBehavior* b = Ask(*p, "ExitOverwingDoor", "LeftOverwing1");
        // Losing the seat marks the frame in which the climb is triggered.
        int trigger = FramesUntil([&] { return !p->currentSeat; }, 2);
        ASSERT_GT(trigger, 0);
        EXPECT_FALSE(d->free) << "the token is held from before the alignment";
        EXPECT_EQ(trigger, c.triggerFrame);
        EXPECT_TRUE(seat->free) << "the seat is given up when the climb starts";
        // The literal matches the table entry exactly. At 8 mm the person is close enough to be
        // left alone, so x must be unchanged rather than merely near.
        if (c.off == 0.008f) {
            EXPECT_FLOAT_EQ(before.x, p->transform().position().x) << "no snap within 1 cm";
        }
        ASSERT_GT(FramesToComplete(b, 5), 0);
        // Also a condition for the next case, whose climber needs the token on its first frame.
        EXPECT_TRUE(d->free);
        EXPECT_EQ(p->chosenExit, "LeftOverwing1");
        EXPECT_TRUE(p->currentAisles.empty());
        EXPECT_FALSE(Anim(*p).GetBool("OnSeatBlock"));
        // The hatch is at x -2, so this is clearly outside it.
        EXPECT_LT(p->transform().position().x, -2.2f) << "out through the hatch, over the wing";
        EXPECT_EQ(p->gameObject().GetComponent<engine::Rigidbody>()->interpolation,
                  engine::RigidbodyInterpolation::None);
        w.Step(2);
    }
}

TEST_F(OverwingTest, TwoPeopleAtOneHatchTakeTheTokenInTurnAndAWaiterInterruptedLeavesItToTheHolder) {
    Passenger* first = Beside("LeftOverwing1", "First");
    Passenger* second = Beside("LeftOverwing1", "Second", 11);
    Passenger* third = Beside("LeftOverwing1", "Third", 12);
    Door* d = DoorOf("LeftOverwing1");
    d->open = true;
    QuorvinBehavior* a = Ask(*first, "ExitOverwingDoor", "LeftOverwing1");
    w.Step(2);
    ASSERT_FALSE(d->free);
    QuorvinBehavior* b = Ask(*second, "ExitOverwingDoor", "LeftOverwing1");
    Ask(*third, "ExitOverwingDoor", "LeftOverwing1");
    // The second and third people are now both waiting for the token the first one holds.
    w.Step(5);
    EXPECT_TRUE(second->currentSeat) << "waits on its seat";
    third->SetTrackBehavior(RuntimeWorld::Request("Idle"));
    w.Step(1);
    // Giving back a token it did not own would let the second person climb in behind the first.
    EXPECT_FALSE(d->free) << "the interrupted waiter took nothing";
    ASSERT_GT(FramesToComplete(a, 5), 0);
    // The second takes the token in the frame the first gives it back, or the next.
    EXPECT_LE(FramesUntil([&] { return !second->currentSeat; }, 0.1f), 1);
    EXPECT_FALSE(d->free);
    // Interrupts the second person after its climb has started, when it does own the token and
    // must return it.
    b->SafelyDestroy();
    w.Step(1);
    EXPECT_TRUE(d->free) << "interrupted while climbing, it gives the token back";
    EXPECT_EQ(second->chosenExit, "LeftOverwing1") << "the climb had begun";
}

TEST_F(OverwingTest, ThePlayerClimbsOutLockedAndIsUnlockedOnTheWing) {
    // The plain climb puts the player at the outside place; with the inflation it stays
    // where the climb ended, about 1.25 m out from the seat.
    struct Case {
        const char* behaviour;
        Vector3 end;
    } cases[] = {{"ExitOverwingDoorAndInflate", {-2.74f, 0, 0}}, {"ExitOverwingDoor", {-2.7f, kWingY, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Seat(*player, 10, {-1.5f, 0, 0});
        // The previous climb may have left the player turned, so each case starts from the same
        // heading.
        player->transform().SetRotation(Quaternion::identity());
        Anim(*player).Play("Seated.IdleSeated");
        DoorOf("LeftOverwing1")->open = true;
        QuorvinBehavior* b = Ask(*player, c.behaviour, "LeftOverwing1");
        w.Step(3);
        EXPECT_FALSE(controls->interactionEnabled);
        ASSERT_GT(FramesToComplete(b, 8), 0);
        EXPECT_TRUE(controls->interactionEnabled);
        // The two endings differ by 0.35 m in height, well beyond the 5 cm tolerance, so one
        // cannot pass for the other.
        EXPECT_LT(Vector3::Distance(player->transform().position(), c.end), 0.05f);
        w.Step(2);
    }
}

TEST_F(OverwingTest, ClimbAndInflateMarksTheVestOnlyOnceTheClimbHasBegun) {
    struct Case {
        bool tokenTaken;     // somebody else holds the exit: the person waits on its seat
        int interruptAfter;  // frames; -1 runs to completion
        bool inflated;
    } cases[] = {{true, 5, false}, {false, 20, true}, {false, -1, true}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interruptAfter);
        Passenger* p = Beside("LeftOverwing1", "Vest" + std::to_string(i++));
        Door* d = DoorOf("LeftOverwing1");
        d->open = true;
        // Clearing the token by hand stands in for another climber, so no second person is needed.
        d->free = !c.tokenTaken;
        QuorvinBehavior* b = Ask(*p, "ExitOverwingDoorAndInflate", "LeftOverwing1");
        if (c.interruptAfter < 0) {
            bool seenInflating = false;
            // Checked on every frame, so a token given back between the climb and the inflation is
            // caught whenever the inflation state is showing.
            int frames = FramesUntil([&] {
                if (InState(Anim(*p), "InflateLifeVestStanding")) {
                    seenInflating = true;
                    EXPECT_FALSE(d->free) << "the token is held through the inflation";
                }
                return b->completed;
            }, 10);
            ASSERT_GT(frames, 0);
            EXPECT_TRUE(seenInflating);
        } else {
            // Five frames leave the first person still waiting; twenty frames, 0.4 s, are enough
            // for the second to be climbing.
            w.Step(c.interruptAfter);
            b->SafelyDestroy();
        }
        w.Step(1);
        // The vest counts as inflated from the start of the climb, so the person interrupted after
        // 0.4 s has it marked, while the one still waiting does not.
        EXPECT_EQ(p->hasInflatedLiveVest, c.inflated);
        EXPECT_EQ(p->chosenExit.empty(), !c.inflated);
        EXPECT_EQ(d->free, !c.tokenTaken) << "a waiter leaves the token to its holder";
        // Nobody real held the token in the first case, so it is returned by hand for the next
        // one.
        d->free = true;
        w.Step(2);
    }
}

TEST_F(OverwingTest, WingWalkersReachTheirPlaceOnTheWing) {
    // Luggage holds a walker to 1 m/s, except on the way to the jump place.
    struct Case {
        const char* behaviour;
        const char* place;
        bool luggage;
        float topSpeed;
    } cases[] = {{"MoveToWingSlide", "SlidePlace", false, 3.5f},
                 {"MoveToWingSlide", "SlidePlace", true, 1.0f},
                 {"MoveToWingJumpPlace", "JumpPlace", true, 3.5f},
                 {"MoveToSafePlaceOnWings", "SafePlace", false, 3.5f},
                 {"MoveToSafePlaceOnWings", "SafePlace", true, 1.0f}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.behaviour) + (c.luggage ? " with luggage" : ""));
        Passenger* p = OnTheWing("Walker" + std::to_string(i++));
        p->hasLuggage = c.luggage;
        auto* agent = p->gameObject().GetComponent<engine::NavMeshAgent>();
        auto* obstacle = p->gameObject().GetComponent<engine::NavMeshObstacle>();
        auto* capsule = p->gameObject().GetComponent<engine::CapsuleCollider>();
        QuorvinBehavior* b = Ask(*p, c.behaviour, "LeftOverwing1");
        float top = 0;
        ASSERT_GT(FramesUntil([&] {
                      // Keeps the highest speed set on the agent over the whole walk, since the
                      // limit must hold on every frame and not just at arrival.
                      top = std::max(top, agent->speed);
                      return b->completed;
                  }, 15), 0);
        EXPECT_LE(top, c.topSpeed + 1e-4f);
        // Without this, a walker wrongly held to 1 m/s would still satisfy the upper limit of 3.5.
        if (c.topSpeed > 1.0f) {
            EXPECT_GT(top, 1.0f) << "luggage does not hold it back";
        }
        Vector3 goal = w.world.Find("LeftOverwing1")->transform().FindDirectChild(c.place)->position();
        // The agent stops within its stopping distance of 0.2 m; the other 5 cm are slack.
        EXPECT_LE(Utils::FloorDistance(p->transform().position(), goal), 0.25f);
        EXPECT_NEAR(p->transform().position().y, kWingY, 0.05f) << "on the wing";
        // On arrival the person changes from a walker into an obstacle that others path around.
        EXPECT_FALSE(agent->enabled());
        EXPECT_TRUE(obstacle->enabled());
        EXPECT_FLOAT_EQ(obstacle->radius, 0.3f);
        EXPECT_FLOAT_EQ(capsule->radius, 0.35f);
        p->transform().SetPosition({-9, 0, -9});  // out of the next walker's way
        w.Step(2);
    }
}

TEST(WingWalkSteeringTest, SlowWalkersTurnInPlaceBeyond40DegreesFastOnesBeyond90) {
    struct Case {
        float speed, direction;
        // Turning in place sets the speed to 0 and keeps the angle. Otherwise the speed is kept,
        // and a slow walker goes straight (30 becomes 0) while a fast one keeps its angle (-80
        // stays). In the rows 1.6 m/s still counts as slow, since -41 turns in place, and 2.0 m/s
        // as fast, since 60 does not.
        bool turnInPlace;
        float doSpeed, doDirection;
    } cases[] = {{1.2f, 60, true, 0, 60},  {2.0f, 60, false, 2.0f, 60}, {1.2f, 30, false, 1.2f, 0},
                 {1.6f, -41, true, 0, -41}, {1.7f, -95, true, 0, -95}, {3.0f, -80, false, 3.0f, -80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " m/s at " << c.direction);
        MoveToWingSlideBehavior::Steering s = MoveToWingSlideBehavior::Steer(c.speed, c.direction);
        EXPECT_EQ(s.turnInPlace, c.turnInPlace);
        EXPECT_FLOAT_EQ(s.speed, c.doSpeed);
        EXPECT_FLOAT_EQ(s.direction, c.doDirection);
    }
}

TEST_F(OverwingTest, AWalkerHeldUpAtItsPlaceArrivesShortOfItWithinItsCap) {
    // Somebody stands on the place: the walker's stopping distance grows while it touches
    // them, up to the behaviour's cap, until it counts as arrived.
    struct Case {
        const char* behaviour;
        const char* place;
        // The huge value for the safe place means that no practical cap is expected there.
        float cap;
    } cases[] = {{"MoveToWingSlide", "SlidePlace", 1.0f},
                 {"MoveToWingJumpPlace", "JumpPlace", 0.5f},
                 {"MoveToSafePlaceOnWings", "SafePlace", 1e9f}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        Vector3 goal = w.world.Find("LeftOverwing1")->transform().FindDirectChild(c.place)->position();
        // Stands exactly on the goal, and its kinematic body keeps it from being pushed away.
        Passenger* blocker = MakePerson("Blocker" + std::to_string(i), goal);
        blocker->gameObject().AddComponent<engine::CapsuleCollider>()->radius = 0.3f;
        blocker->gameObject().AddComponent<engine::Rigidbody>()->isKinematic = true;
        blocker->gameObject().AddComponent<engine::NavMeshObstacle>()->radius = 0.3f;
        Passenger* p = OnTheWing("Held" + std::to_string(i++));
        auto* agent = p->gameObject().GetComponent<engine::NavMeshAgent>();
        QuorvinBehavior* b = Ask(*p, c.behaviour, "LeftOverwing1");
        ASSERT_GT(FramesToComplete(b, 30), 0);
        // Beside() starts every agent at 0.2 m, so a larger value shows that contact with the
        // blocker raised it.
        EXPECT_GT(agent->stoppingDistance, 0.2f) << "it grew while held up";
        EXPECT_LE(agent->stoppingDistance, c.cap);
        // Arrival has to come from the grown stopping distance, not from the walker pushing
        // through the blocker onto the place.
        EXPECT_GT(Utils::FloorDistance(p->transform().position(), goal), 0.3f) << "short of the place";
        // Removed so that it does not stand in the way of the next case's walker.
        w.world.Destroy(&blocker->gameObject());
        p->transform().SetPosition({-9, 0, -9});
        w.Step(2);
    }
}

TEST_F(OverwingTest, AnUnreachablePlaceNeverReadsAsArrived) {
    Passenger* p = MakePerson("Lost", {-2.7f, 0, 0});
    p->gameObject().AddComponent<engine::NavMeshAgent>()->SetEnabled(false);
    // Both wings end 8 m out and at z 3, so this place is off every walkable surface.
    w.world.Find("LeftOverwing1")->transform().FindDirectChild("SafePlace")->SetPosition({40, 0, 40});
    w.Step();
    QuorvinBehavior* b = Ask(*p, "MoveToSafePlaceOnWings", "LeftOverwing1");
    // A result of -1 means that it had not completed when the two seconds ran out.
    EXPECT_EQ(FramesToComplete(b, 2), -1);
}

}  // namespace
