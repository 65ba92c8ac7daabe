// Leaving the full A320 cabin (scene "EvacuationAirbusA320") on water: passengers go by
// "ExitPlane" through the open door onto its slide-raft and sit down there, the player
// passes the door and takes a seat by its own choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/animation/Animator.h"
#include "game/cabin/Door.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/Slide.h"
#include "game/runtime/UserControls.h"
#include "tests/support/A320CabinTest.h"

namespace {

using engine::Vector3;

class RaftEvacuationTest : public A320CabinTest {
protected:
    void SetUp() override {
        A320CabinTest::SetUp();
        if (HasFatalFailure()) return;
        sm->evacuationIsOnWater = true;
        user = sm->userPassenger.get();
        ASSERT_TRUE(user);
    }
    static std::shared_ptr<Schemas::PersonBehaviorType> Request(const std::string& name, const std::string& target) {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        r->Target = target;
        return r;
    }
    // The raft seat the person sits on as its child, or null.
    static RaftSeat* SeatUnder(const Person& p) {
        const engine::Transform* parent = p.transform().parent();
        return parent ? parent->gameObject().GetComponent<RaftSeat>() : nullptr;
    }
    static bool Offered(const UserPassenger& u, const std::string& name) {
        return std::any_of(u.avaiableBehaviors.begin(), u.avaiableBehaviors.end(),
                           [&](const auto& r) { return r->Name == name; });
    }
    UserPassenger* user = nullptr;
};

TEST_F(RaftEvacuationTest, TwoPassengersAndThePlayerTakeDistinctRaftSeatsAndRideOnThem) {
    Door* door = world.Find("1L")->GetComponent<Door>();
    Slide* slide = world.Find("1L")->GetComponent<Slide>();
    ASSERT_TRUE(door && slide && !slide->seatPlaces.empty());
    std::vector<Passenger*> walkers = {At("C01"), At("D01")};
    for (Passenger* p : walkers) {
        ASSERT_TRUE(p);
        p->SetTrackBehavior(Request("ExitPlane", "1L"));
    }
    // Once the passengers sit, the player stands inside the doorway, out of its seat, and
    // passes the door.
    auto toTheDoor = [&] {
        user->AssignSeat(nullptr);
        user->isSeated = false;
        user->transform().SetPosition(world.Find("1L")->transform().Find("InsideRespawnPlace")->position());
        user->transform().SetRotation(world.Find("1L")->transform().rotation());
        auto* anim = user->gameObject().GetComponent<engine::Animator>();
        anim->SetBool("Seated", false);
        anim->SetBool("OnSeatBlock", false);
        anim->Play("Locomotion.Idle");
        user->SetUserSelectedBehavior(Request("ExitFLDoorOnRaft", "1L"));
    };

    bool opened = false, onRaftBeforeDeployed = false, userExited = false, userOnRaft = false, userSeated = false;
    std::set<std::string> leaves;
    float t = 0;
    for (; t < 90 && !userSeated; t += 0.02f) {
        Frames(1);
        for (Passenger* p : walkers) {
            if (!p->CurrentLeafName().empty()) leaves.insert(p->CurrentLeafName());
            onRaftBeforeDeployed |= !slide->deployed && p->CurrentLeafName() == "ExitFLDoorOnRaft";
        }
        if (!opened && walkers[0]->CurrentLeafName() == "Wait") {
            At("A02")->SetTrackBehavior(Request("OpenFloorLevelDoor", "1L"));
            opened = true;
        }
        if (door->open) slide->deployable = true;
        bool walkersDone = std::all_of(walkers.begin(), walkers.end(), [](Passenger* p) { return SeatUnder(*p); });
        if (walkersDone && !userExited) {
            toTheDoor();
            userExited = true;
        } else if (userExited && !userOnRaft && user->CurrentLeafName() == "Idle") {
            // The player walks on over the raft, next to its first free seat (the nearest
            // ones by the door are taken: nothing to offer there).
            EXPECT_FALSE(Offered(*user, "SeatOnRaft"));
            user->transform().SetPosition(slide->GetFirstFreeSeat(true)->transform().position() + Vector3(0, 0, 0.2f));
            userOnRaft = true;
        } else if (userOnRaft && user->CurrentLeafName() == "Idle" && Offered(*user, "SeatOnRaft")) {
            user->SetUserSelectedBehavior(Request("SeatOnRaft", "1L"));
        }
        userSeated = SeatUnder(*user) && user->isSeated;
    }
    ASSERT_TRUE(userSeated) << "after " << t << " s";
    EXPECT_FALSE(onRaftBeforeDeployed) << "nobody steps out before the raft is there";
    EXPECT_TRUE(leaves.count("MoveToSafePlaceOnRaft") && leaves.count("SeatOnRaft"));
    std::set<RaftSeat*> seats;
    const std::vector<Person*> people = {walkers[0], walkers[1], user};
    for (Person* p : people) {
        SCOPED_TRACE(p->gameObject().name());
        RaftSeat* seat = SeatUnder(*p);
        ASSERT_TRUE(seat);
        seats.insert(seat);
        EXPECT_FALSE(seat->free);
        EXPECT_TRUE(p->isSeated);
        EXPECT_LT(Vector3::Distance(p->transform().position(), seat->transform().position()), 1e-3f);
    }
    EXPECT_EQ(seats.size(), 3u) << "three distinct seats";
    EXPECT_TRUE(user->gameObject().GetComponent<UserControls>()->interactionEnabled);
    EXPECT_TRUE(door->free);
    // They ride on the raft as it settles, until the level fades out.
    Frames(40);
    EXPECT_TRUE(user->scenarioCompleted) << "seated on the raft, the player is safe";
    for (Person* p : people)
        EXPECT_LT(Vector3::Distance(p->transform().position(), SeatUnder(*p)->transform().position()), 1e-3f);
    std::printf("two passengers and the player seated on the raft of 1L after %.1f s\n", t);
}

}  // namespace
