// Seat-row steps and aisle walks on the full A320 cabin (scene "EvacuationAirbusA320", the
// player at 29F), a few chosen passengers acting while everybody else stays seated.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "game/behaviours/MoveOnAisleBehavior.h"
#include "game/behaviours/StepOnAisleBehavior.h"
#include "game/cabin/Airplane.h"
#include "game/common/Utility.h"
#include "game/common/Utils.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "tests/support/A320CabinTest.h"
#include "tests/support/CabinEvacuation.h"

namespace {

using engine::Vector3;

// The helpers carry a person through the order the cabin needs: stand up, step onto the aisle,
// then walk. StepOut does the first two. Tests read the cabin's state between frames, because the
// aisle lock and the step cubes exist only while a step is under way.
class SeatRowAndAisleTest : public A320CabinTest {
protected:
    void SetUp() override {
        A320CabinTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so without this check the
        // set-up would go on with a cabin that failed to load.
        if (HasFatalFailure()) return;
        user = sm->userPassenger.get();
        ASSERT_TRUE(user);
    }
    QuorvinBehavior* Ask(Person& p, const std::string& name, const std::string& target = "") {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        if (!target.empty()) r->Target = target;
        // The player's choice goes in through its own entry and everybody else's as a track
        // request. Either way the behaviour is already in place when this returns, though it has
        // not run a frame yet.
        if (auto* up = dynamic_cast<UserPassenger*>(&p)) up->SetUserSelectedBehavior(r);
        else p.SetTrackBehavior(r);
        return p.mainBehavior.get();
    }
    // Frames until the behaviour has completed (or gone), or -1 after `seconds`.
    int Complete(QuorvinBehavior* b, float seconds = 20.0f, const std::function<void()>& each = nullptr) {
        engine::Handle<QuorvinBehavior> h(b);
        for (int i = 1; i <= int(seconds / 0.02f); ++i) {
            if (h && h->completed) return i - 1;
            Frames(1);
            if (each) each();
            if (!h) return i;
        }
        return -1;
    }
    // Out of the cabin at once (as through a door).
    void Remove(Person* p) {
        // The seat is given up before the person is destroyed, so it does not stay assigned to
        // somebody who is gone.
        p->AssignSeat(nullptr);
        world.Destroy(&p->gameObject());
    }
    int StepCubes() {
        int n = 0;
        for (const engine::Transform* t : world.Find("PlaneAndPlaceholders")->transform().children())
            n += t->gameObject().name().rfind("StepCube (", 0) == 0 && !t->gameObject().destroyRequested();
        return n;
    }
    // The player in the seat of the passenger at `placeholder`, who is gone.
    SeatRef TakeSeatOf(const std::string& placeholder) {
        Passenger* p = At(placeholder);
        if (!p) return {};
        // Copied before Remove, which clears the passenger's own reference. With nobody at the
        // placeholder the result is empty, and callers assert on it.
        SeatRef seat = p->currentSeat;
        Remove(p);
        Frames(1);
        user->AssignSeat(seat);
        user->transform().SetLocalPosition({});
        Frames(2);
        return seat;
    }
    // Up and into the aisle.
    void StepOut(Person& p) {
        ASSERT_GT(Complete(Ask(p, "StandUp")), 0);
        Frames(2);
        ASSERT_GT(Complete(Ask(p, "StepOnAisle")), 0);
        Frames(2);
    }

    UserPassenger* user = nullptr;
};

TEST_F(SeatRowAndAisleTest, AnAisleSeatPassengerStepsOutAndWalksToItsNearestExit) {
    Passenger* p = At("C07");
    ASSERT_TRUE(p);
    // Kept here because the passenger's currentSeat is cleared by the step, while the seat is
    // still needed to ask about the lock and the free flag.
    SeatRef seat = p->currentSeat;
    ASSERT_GT(Complete(Ask(*p, "StandUp")), 0);
    EXPECT_FALSE(p->isSeated);
    Frames(2);
    bool lockedDuringStep = false, cubeDuringStep = false;
    int frames = Complete(Ask(*p, "StepOnAisle"), 20.0f, [&] {
        // The aisle cell beside the seat counts as not free while the step holds it. Both values
        // are gathered over the frames, since lock and cube are gone again afterwards.
        lockedDuringStep = lockedDuringStep || !sm->airplane->IsAisleNearSeatFree(seat.get());
        cubeDuringStep = cubeDuringStep || StepCubes() == 1;
    });
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(lockedDuringStep);
    EXPECT_TRUE(cubeDuringStep);
    Frames(1);
    EXPECT_TRUE(sm->airplane->IsAisleNearSeatFree(seat.get()));
    EXPECT_EQ(StepCubes(), 0);
    EXPECT_TRUE(seat->free);
    EXPECT_FALSE(p->currentSeat);
    EXPECT_NEAR(p->transform().position().x, 0.0f, 0.15f) << "in the middle of the aisle";

    std::string exit = sm->airplane->FindClosestUsableExit(p->transform().position(), {});
    EXPECT_NE(exit.find("Overwing"), std::string::npos) << exit;
    auto* walk = static_cast<MoveOnAisleBehavior*>(Ask(*p, "MoveOnAisle", exit));
    ASSERT_GT(Complete(walk, 30.0f), 0);
    Vector3 place = world.Find(exit)->transform().FindDirectChild("AislePlace")->position();
    // The walk ends up to 0.7 m short of the exit's aisle place; the other 0.05 m is tolerance.
    EXPECT_LE(Utils::FloorDistance(p->transform().position(), place), 0.7f + 0.05f);
    EXPECT_TRUE(p->gameObject().GetComponent<engine::NavMeshObstacle>()->enabled()) << "stands as an obstacle";
    // Agent and obstacle change places: a walker steers with the agent, a person standing still is
    // an obstacle that others have to get around.
    EXPECT_FALSE(p->gameObject().GetComponent<engine::NavMeshAgent>()->enabled());
}

TEST_F(SeatRowAndAisleTest, TheCrouchedWalkStaysLowUntilTheLastMetre) {
    // The poses below can be read only from a running animator, which a passenger far from the
    // player would not have.
    sm->noAnimDistance = 100.0f;  // animated all the way
    Passenger* p = At("C05");
    StepOut(*p);
    auto* walk = static_cast<MoveOnAisleBehavior*>(Ask(*p, "MoveOnAisleBentDown", "1L"));
    engine::Handle<QuorvinBehavior> h(walk);
    auto* animator = p->gameObject().GetComponent<engine::Animator>();
    auto* agent = p->gameObject().GetComponent<engine::NavMeshAgent>();
    Vector3 place = world.Find("1L")->transform().FindDirectChild("AislePlace")->position();
    // One flag starts false and needs a single good frame, the other starts true and is lost by a
    // single bad one. Between 0.9 and 2 m nothing is checked, as the person may be straightening
    // up there.
    bool crouchedFar = false, uprightNear = true;
    float fastest = 0.0f;
    for (int i = 0; i < 3000 && h && !walk->completed; ++i) {
        Frames(1);
        // Checked again after the frame, because the behaviour may have ended in it and the
        // arrival values are not part of the walk.
        if (!h || walk->completed) break;
        float d = Utils::FloorDistance(p->transform().position(), place);
        fastest = std::max(fastest, agent->speed);
        if (d > 2.0f && animator->GetCurrentAnimatorStateInfo(0).IsName("WalkBentDown")) crouchedFar = crouchedFar || p->isBentDown;
        if (d < 0.9f) uprightNear = uprightNear && !p->isBentDown && !animator->GetBool("BentDown");
    }
    ASSERT_TRUE(h && walk->completed);
    EXPECT_TRUE(crouchedFar);
    EXPECT_TRUE(uprightNear);
    EXPECT_LE(fastest, 1.5f);
    EXPECT_FALSE(animator->GetBool("BentDown"));
}

TEST_F(SeatRowAndAisleTest, TheRearWalkerQueuesBehindTheSlowerOneAhead) {
    Passenger* front = At("C08");
    Passenger* rear = At("C09");
    StepOut(*front);
    StepOut(*rear);
    front->hasLuggage = true;  // 0.4 m/s at most
    auto* a = static_cast<MoveOnAisleBehavior*>(Ask(*front, "MoveOnAisle", "1L"));
    auto* b = static_cast<MoveOnAisleBehavior*>(Ask(*rear, "MoveOnAisle", "1L"));
    engine::Handle<QuorvinBehavior> ha(a), hb(b);
    bool queued = false;
    int stoppedFrames = 0;
    for (int i = 0; i < 2000 && hb && !hb->completed; ++i) {
        // Adds 1 for a frame that starts with the walker standing. The 25 frames asked for below
        // are 0.5 s.
        stoppedFrames += b->stopped;
        Frames(1);
        // Once the front behaviour is gone the front passenger may be gone too, so the lines below
        // must not read it.
        if (!ha) continue;
        queued = queued || (b->stopped && front->transform().position().z > rear->transform().position().z);
        // The front walker would otherwise go on standing at the exit and the rear one could not
        // arrive. It is removed only after queueing has been seen, so the test cannot miss it.
        if (ha->completed && queued) Remove(front);  // out through the door
    }
    EXPECT_TRUE(queued);
    EXPECT_GE(stoppedFrames, 25) << "stood at least until its next check";
    EXPECT_TRUE(hb && hb->completed);
}

TEST_F(SeatRowAndAisleTest, ALuggageCarrierNeverWalksFasterThanTheLuggageSpeed) {
    Passenger* p = At("C05");
    StepOut(*p);
    p->hasLuggage = true;
    auto* agent = p->gameObject().GetComponent<engine::NavMeshAgent>();
    Vector3 last = p->transform().position();
    float fastest = 0.0f, longestStep = 0.0f;
    engine::Handle<QuorvinBehavior> walk(Ask(*p, "MoveOnAisle", "1L"));
    // Row 5 to the front exit at 0.4 m/s takes long, so the limit is raised from 20 to 60 s.
    int frames = Complete(walk.get(), 60.0f, [&] {
        if (!walk || walk->completed) return;  // the arrival hands the agent its resting speed
        fastest = std::max(fastest, agent->speed);
        longestStep = std::max(longestStep, Utils::FloorDistance(p->transform().position(), last));
        last = p->transform().position();
    });
    ASSERT_GT(frames, 0);
    EXPECT_FLOAT_EQ(fastest, 0.4f) << "reaches the luggage speed and stays under it";
    // At 0.4 m/s a frame of 0.02 s covers 8 mm. This measures the body itself, so it would catch
    // movement faster than the agent's speed setting.
    EXPECT_LE(longestStep, 0.4f * 0.02f + 1e-4f);
}

// The blocker takes the exit by its complex behaviour, whose steps name the exit only
// as their parent's target.
TEST_F(SeatRowAndAisleTest, AWalkerStopsShortOfTheExitACrewMemberBlocks) {
    Vector3 place = world.Find("1L")->transform().FindDirectChild("AislePlace")->position();
    engine::GameObject* body = Utility::Instantiate("Prefabs/Characters/CrewFemale");
    body->transform().SetPosition(place);
    auto* blocker = body->AddComponent<CrewMember>();
    Frames(2);
    Ask(*blocker, "ReachAndBlockExit", "1L");
    // Blocking is the last part of a compound behaviour, so the test waits up to 30 s for the step
    // now running to be BlockExit before it sends the walker.
    for (int i = 0; i < 1500 && blocker->CurrentLeafName() != "BlockExit"; ++i) Frames(1);
    ASSERT_EQ(blocker->CurrentLeafName(), "BlockExit");
    Frames(60);

    Passenger* p = At("C05");
    StepOut(*p);
    auto* walk = static_cast<MoveOnAisleBehavior*>(Ask(*p, "MoveOnAisle", "1L"));
    bool resumed = false;
    // Here -1 is the wanted result: the full 30 s pass without arrival. `was` keeps the last
    // frame's state between calls, hence the mutable lambda, and a change from stopped to moving
    // counts as resumed.
    EXPECT_EQ(Complete(walk, 30.0f, [&, was = false]() mutable {
                  resumed = resumed || (was && !walk->stopped);
                  was = walk->stopped;
              }),
              -1)
        << "never reaches the blocked exit";
    EXPECT_TRUE(walk->stopped);
    EXPECT_FALSE(resumed) << "stands for as long as the blocker does";
    // The walker has to be farther from the exit than the blocker, so it stands behind it and has
    // not slipped past.
    EXPECT_GT(Utils::FloorDistance(p->transform().position(), place),
              Utils::FloorDistance(blocker->transform().position(), place));
    // Stopped by the first check whose sphere (0.25 m) reached the widened capsule (0.6 m).
    EXPECT_LE(Utils::FloorDistance(p->transform().position(), blocker->transform().position()), 0.25f + 0.6f);
}

TEST_F(SeatRowAndAisleTest, WalkersMeetingHeadOnSqueezePastAndBothArrive) {
    Passenger* forward = At("C12");
    Passenger* backward = At("C09");
    StepOut(*forward);
    StepOut(*backward);
    // Slow walkers (carrying bags): the checks see each other coming.
    forward->hasLuggage = backward->hasLuggage = true;
    // One walks from row 12 to the front exit and the other from row 9 towards the rear, so their
    // paths must cross in the one aisle.
    engine::Handle<QuorvinBehavior> ha(Ask(*forward, "MoveOnAisle", "1L"));
    engine::Handle<QuorvinBehavior> hb(Ask(*backward, "MoveOnAisle", "2L"));
    bool squeezedA = false, squeezedB = false, stoppedEither = false, doneA = false, doneB = false;
    float smallest = 1.0f;
    for (int i = 0; i < 6000 && !(doneA && doneB); ++i) {
        Frames(1);
        // The tuples hold pointers, so although the binding copies them, writing through
        // `squeezed` and `done` changes the flags outside the loop.
        for (auto [h, person, squeezed, done] : {std::tuple{&ha, forward, &squeezedA, &doneA},
                                                 std::tuple{&hb, backward, &squeezedB, &doneB}}) {
            auto* walk = static_cast<MoveOnAisleBehavior*>(h->get());
            // A walker that is gone or has arrived counts as done and is skipped, so its resting
            // values do not enter the checks below.
            if (!walk || walk->completed) {
                *done = true;
                continue;
            }
            *squeezed = *squeezed || walk->shouldReduceRadius;
            stoppedEither = stoppedEither || walk->stopped;
            smallest = std::min(smallest, person->gameObject().GetComponent<engine::NavMeshAgent>()->radius);
        }
    }
    EXPECT_TRUE(squeezedA);
    EXPECT_TRUE(squeezedB);
    EXPECT_FALSE(stoppedEither) << "they do not wait for each other";
    EXPECT_GE(smallest, MoveOnAisleBehavior::kMinimumRadius) << "never below the minimum, never negative";
    EXPECT_TRUE(doneA);
    EXPECT_TRUE(doneB);
}

TEST_F(SeatRowAndAisleTest, AWindowPassengerSideStepsInOneSecondOnceTheNeighbourHasLeft) {
    Passenger* window = At("A07");
    Passenger* middle = At("B07");
    // Saved while the neighbour still sits there, because removing the neighbour clears its
    // reference.
    SeatRef b07 = middle->currentSeat;
    ASSERT_GT(Complete(Ask(*window, "StandUp")), 0);
    Frames(2);
    QuorvinBehavior* step = Ask(*window, "SideStep", "Right");
    // For 0.4 s the neighbour is still in the way, far longer than the short wait that follows
    // once the seat is free.
    Frames(20);
    EXPECT_EQ(window->currentSeat->gameObject->name(), "A07") << "waits while B07 is taken";
    Remove(middle);
    int moveStart = -1, frames = 0;
    engine::Handle<QuorvinBehavior> h(step);
    while (h && !h->completed && frames < 200) {
        Frames(1);
        ++frames;
        // The change of currentSeat marks the start of the move, since the new seat is assigned
        // before the body gets there.
        if (moveStart < 0 && window->currentSeat == b07) moveStart = frames;
    }
    ASSERT_TRUE(h && h->completed);
    // Far from the player: no animation; after 0.05 to 0.1 s of a free seat the seat is
    // taken at once and the body moves there in 1 s.
    EXPECT_GE(moveStart, 3);
    EXPECT_LE(moveStart, 6);
    // The move of 1 s is 50 frames, and one more passes before completion is seen.
    EXPECT_NEAR(frames - moveStart, 51, 1);
    EXPECT_LT(Utils::FloorDistance(window->transform().position(), b07->gameObject->transform().position()), 0.01f);
    EXPECT_FALSE(window->gameObject().GetComponent<engine::Animator>()->enabled());
}

TEST_F(SeatRowAndAisleTest, NearThePlayerTheSideStepIsAnimated) {
    sm->noAnimDistance = 100.0f;
    Passenger* middle = At("E10");
    // The seat to the left is emptied first, or the side step would only wait for it.
    Remove(At("D10"));
    Frames(1);
    ASSERT_GT(Complete(Ask(*middle, "StandUp")), 0);
    Frames(2);
    QuorvinBehavior* step = Ask(*middle, "SideStep", "Left");
    bool animated = false;
    int frames = Complete(step, 10.0f, [&] {
        animated = animated || middle->gameObject().GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName(
                                   "SideStepLeft");
    });
    // More than the 50 frames of the plain 1 s slide, as the animation takes its own time.
    EXPECT_GT(frames, 50);
    EXPECT_TRUE(animated);
    EXPECT_EQ(middle->currentSeat->gameObject->name(), "D10");
    Frames(100);  // the idle settles onto the new seat
    EXPECT_LT(Utils::FloorDistance(middle->transform().position(), world.Find("PlaneAndPlaceholders/D10")->transform().position()),
              0.05f);
}

TEST_F(SeatRowAndAisleTest, ASeatedPersonInterruptedWhileSteppingOutIsOutOfItsSeatWithNothingHeld) {
    Passenger* p = At("D15");
    SeatRef seat = p->currentSeat;
    auto* step = static_cast<StepOnAisleBehavior*>(Ask(*p, "StepOnAisle"));  // seated: stands up first
    // The person stands up first, so the test waits up to 6 s until the step has something to
    // release. Interrupting earlier would show nothing about the aisle lock.
    for (int i = 0; i < 300 && !step->freeAisleLock; ++i) Frames(1);
    ASSERT_TRUE(step->freeAisleLock);
    Frames(20);
    EXPECT_FALSE(sm->airplane->IsAisleNearSeatFree(seat.get()));
    // Replacing the behaviour must release the cell and remove the cube, although the step never
    // finished. The person is not put back: its old seat stays free for others.
    Ask(*p, "Idle");
    Frames(2);
    EXPECT_TRUE(sm->airplane->IsAisleNearSeatFree(seat.get()));
    EXPECT_EQ(StepCubes(), 0);
    EXPECT_TRUE(seat->free);
    EXPECT_FALSE(p->gameObject().GetComponent<engine::Animator>()->GetBool("OnSeatBlock"));
}

TEST_F(SeatRowAndAisleTest, ThePlayerStepsOutAtOnceButFreesOnlyItsOwnHoldOnTheCell) {
    // The player takes 7D; 7C across the aisle holds the shared cell.
    SeatRef seat = TakeSeatOf("D07");
    ASSERT_TRUE(seat);
    Passenger* c07 = At("C07");
    // The neighbour across the aisle takes the cell first, and the assertion below makes sure that
    // the player's own side sees it as taken before the step begins.
    c07->LockNearbyAisle();
    ASSERT_FALSE(sm->airplane->IsAisleNearSeatFree(seat.get()));
    auto* controls = user->gameObject().GetComponent<UserControls>();
    ASSERT_TRUE(controls->enabled());
    ASSERT_GT(Complete(Ask(*user, "StandUp")), 0);
    Frames(2);
    QuorvinBehavior* step = Ask(*user, "StepOnAisle");
    Frames(3);
    EXPECT_FALSE(controls->interactionEnabled);
    // The step completes although somebody else holds the cell, so the player does not wait for
    // the lock as a passenger would.
    ASSERT_GT(Complete(step), 0);
    Frames(2);
    EXPECT_TRUE(controls->interactionEnabled);
    EXPECT_FALSE(user->currentSeat);
    EXPECT_FALSE(sm->airplane->IsAisleNearSeatFree(seat.get())) << "7C still holds the cell";
    c07->prevSeat = c07->currentSeat;  // what its own step out would give back
    c07->UnLockAisle();
    EXPECT_TRUE(sm->airplane->IsAisleNearSeatFree(seat.get()));

    // Back in: the player ends exactly on the seat with the controls back.
    ASSERT_GT(Complete(Ask(*user, "StepOnSeatBlock", "Right")), 0);
    Frames(2);
    EXPECT_EQ(user->currentSeat, seat);
    EXPECT_LT(Utils::FloorDistance(user->transform().position(), seat->gameObject->transform().position()), 0.01f);
    EXPECT_TRUE(controls->interactionEnabled);
}

TEST_F(SeatRowAndAisleTest, ThePlayerStepsBackIntoTheRowFromTheZoneAcrossTheCabinAtTheOverwingExits) {
    // Row 10 lies in the door zone that spans the cabin ("WingDoors"): no aisle zone of its
    // own tells which aisle the player stands in.
    SeatRef seat = TakeSeatOf("C10");
    ASSERT_TRUE(seat);
    StepOut(*user);
    ASSERT_FALSE(user->currentSeat);
    // Makes sure of the premise: the player stands in one zone only, and it spans the full width,
    // so the zone cannot tell the aisle.
    ASSERT_EQ(user->currentAisles.size(), 1u);
    ASSERT_EQ(user->currentAisles[0]->aislePosition, Aisle::AislePosition::FullWidth);
    ASSERT_GT(Complete(Ask(*user, "StepOnSeatBlock", "Left")), 0);
    Frames(2);
    EXPECT_EQ(user->currentSeat, seat);
    EXPECT_LT(Utils::FloorDistance(user->transform().position(), seat->gameObject->transform().position()), 0.01f);
}

}  // namespace
