// Leaving the full A320 cabin (scene "EvacuationAirbusA320") on water: passengers go by
// "ExitPlane" through the open door onto its slide-raft and sit down there, the player
// passes the door and takes a seat by its own choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "engine/animation/Animator.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/Slide.h"
#include "engine/core/Settings.h"
#include "game/common/Utils.h"
#include "game/runtime/UserControls.h"
#include "tests/support/A320CabinTest.h"

namespace {

using engine::Vector3;

// Takes people from their cabin seats through floor-level doors onto slide-rafts and checks that
// they end up on seats of their own. Request builds the behaviour orders and SeatUnder is the
// common measure of success: a person counts as on the raft once its parent transform carries a
// RaftSeat. The fixture's tests follow a few people closely through the front doors, with the
// player joining in one of them, while EvacuateOnWater builds its own world and empties a whole
// cabin. The water flag is set before the orders are given, and the tests release the slides
// themselves.
std::shared_ptr<Schemas::PersonBehaviorType> Request(const std::string& name, const std::string& target) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = name;
    r->Target = target;
    return r;
}
// The raft seat the person sits on as its child, or null.
RaftSeat* SeatUnder(const Person& p) {
    // Sitting is read from the hierarchy: the seat has to be the direct parent, and a person
    // without a parent gives null.
    const engine::Transform* parent = p.transform().parent();
    return parent ? parent->gameObject().GetComponent<RaftSeat>() : nullptr;
}
bool Offered(const UserPassenger& u, const std::string& name) {
    return std::any_of(u.avaiableBehaviors.begin(), u.avaiableBehaviors.end(),
                       [&](const auto& r) { return r->Name == name; });
}

class RaftEvacuationTest : public A320CabinTest {
protected:
    void SetUp() override {
        A320CabinTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked here before sm is used.
        if (HasFatalFailure()) return;
        sm->evacuationIsOnWater = true;
        user = sm->userPassenger.get();
        ASSERT_TRUE(user);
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
        // The seat, the isSeated flag, the position and the animator hold the seated state
        // separately, so they are reset together; one left behind would have the player standing
        // in one place and seated in another.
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
            // Tested on each frame, so a single step through the door before the raft is deployed
            // is remembered to the end.
            onRaftBeforeDeployed |= !slide->deployed && p->CurrentLeafName() == "ExitFLDoorOnRaft";
        }
        // The door is opened only after the first walker has come to a Wait, so the run includes
        // standing before a closed door. The opener from A02 is not among the walkers, and the
        // flag keeps the order from being given twice.
        if (!opened && walkers[0]->CurrentLeafName() == "Wait") {
            At("A02")->SetTrackBehavior(Request("OpenFloorLevelDoor", "1L"));
            opened = true;
        }
        // Plays the time-line's part: the slide may deploy once the door is open, not earlier.
        if (door->open) slide->deployable = true;
        bool walkersDone = std::all_of(walkers.begin(), walkers.end(), [](Passenger* p) { return SeatUnder(*p); });
        // The player starts when both walkers sit. Its Idle is looked at in the other branch, so
        // from the next frame on and not in the frame that gave it the order.
        if (walkersDone && !userExited) {
            toTheDoor();
            userExited = true;
        } else if (userExited && user->CurrentLeafName() == "Idle") {
            // The offer decides: the player asks for a seat when the game offers one and is
            // otherwise moved, once, to the first free seat, after which a later Idle frame can
            // find the offer.
            if (Offered(*user, "SeatOnRaft")) {
                user->SetUserSelectedBehavior(Request("SeatOnRaft", "1L"));
            } else if (!userOnRaft) {
                // The seat nearest the doorway is taken: the player walks on over the
                // raft, next to its first free seat.
                user->transform().SetPosition(slide->GetFirstFreeSeat(true)->transform().position() +
                                              Vector3(0, 0, 0.2f));
                userOnRaft = true;
            }
        }
        userSeated = SeatUnder(*user) && user->isSeated;
    }
    ASSERT_TRUE(userSeated) << "after " << t << " s";
    EXPECT_FALSE(onRaftBeforeDeployed) << "nobody steps out before the raft is there";
    // The leaf names were gathered from the two walkers alone, so this shows that they, not the
    // player, went through both steps.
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
        // A tolerance of 1 mm: the person sits exactly at the seat's own origin.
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

TEST_F(RaftEvacuationTest, TheFrontRowsFillBothFrontRaftsOnePersonToASeat) {
    std::vector<Passenger*> people;
    // Seat names are column and two-digit row, "A01" to "F04". An empty seat gives null and is
    // passed over, so up to 24 people are gathered, A to C for 1L and D to F for 1R.
    for (int row = 1; row <= 4; ++row)
        for (char column : std::string("ABCDEF"))
            if (Passenger* p = At(std::string(1, column) + "0" + std::to_string(row))) {
                p->SetTrackBehavior(Request("ExitPlane", column <= 'C' ? "1L" : "1R"));
                people.push_back(p);
            }
    ASSERT_GE(people.size(), 16u);
    // The openers sit in row 5, outside the counted rows, so the check on filled seats doesn't
    // depend on them.
    for (const char* exit : {"1L", "1R"}) At(exit[1] == 'L' ? "A05" : "F05")->SetTrackBehavior(Request("OpenFloorLevelDoor", exit));
    float t = 0;
    auto seated = [&] {
        return std::all_of(people.begin(), people.end(), [](Passenger* p) { return SeatUnder(*p) && p->isSeated; });
    };
    for (; t < 120 && !seated(); t += 0.02f) {
        Frames(1);
        for (const char* exit : {"1L", "1R"})
            if (world.Find(exit)->GetComponent<Door>()->open) world.Find(exit)->GetComponent<Slide>()->deployable = true;
    }
    std::set<RaftSeat*> seats;
    for (Passenger* p : people) {
        SCOPED_TRACE(p->gameObject().name());
        EXPECT_TRUE(SeatUnder(*p)) << p->MainBehaviorName() << "/" << p->CurrentLeafName();
        if (RaftSeat* seat = SeatUnder(*p)) {
            seats.insert(seat);
            // The third parent up from a raft seat is the exit's own object, so its name tells
            // whose raft the person sits on.
            EXPECT_EQ(seat->transform().parent()->parent()->parent()->gameObject().name(), p->chosenExit);
        }
    }
    EXPECT_EQ(seats.size(), people.size()) << "one person to a seat";
    std::printf("%zu passengers of rows 1 to 4 seated on the rafts of 1L and 1R after %.1f s\n", people.size(), t);
}

// Every passenger of the cabin scene leaves on water by "ExitPlane" through a floor-level
// door and sits down on that door's raft.
void EvacuateOnWater(const std::string& scene, float limit) {
    engine::Settings::DeleteAll();
    engine::World world(1);
    ASSERT_TRUE(world.scenes().LoadScene(scene));
    for (int i = 0; i < 60; ++i) world.Step(0.02);
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    ASSERT_TRUE(sm && sm->airplane);
    sm->evacuationIsOnWater = true;
    std::vector<std::string> doors;
    for (const auto& [name, at] : sm->airplane->exitPositions) {
        engine::GameObject* exit = world.Find(name);
        Door* door = exit ? exit->GetComponent<Door>() : nullptr;
        // Keeps the exits with a floor-level door and a slide on the same object; overwing hatches
        // drop out.
        if (door && door->isFloorLevel && exit->GetComponent<Slide>()) doors.push_back(name);
    }
    ASSERT_FALSE(doors.empty());
    std::vector<Passenger*> people;
    for (auto& h : sm->passengers)
        if (Passenger* p = h.get(); p && !dynamic_cast<UserPassenger*>(p) && p->currentSeat) people.push_back(p);
    // As the crew would send them: to the nearest door whose raft still has room.
    std::map<std::string, int> room, byExit;
    // Room is counted in raft seats and goes down as people are sent.
    for (const std::string& exit : doors) room[exit] = int(world.Find(exit)->GetComponent<Slide>()->seatPlaces.size());
    std::vector<std::tuple<float, std::size_t, std::string>> choices;
    for (std::size_t i = 0; i < people.size(); ++i)
        for (const std::string& exit : doors)
            choices.emplace_back(Utils::FloorDistance(people[i]->transform().position(), sm->airplane->exitPositions[exit]),
                                 i, exit);
    // Tuples sort by distance, then by passenger index, then by exit name, so equal distances
    // still give the same order on each run.
    std::sort(choices.begin(), choices.end());
    std::vector<std::string> sent(people.size());
    // Nearest pairs are served first. If 1L has one seat left and two people stand 2 m and 3 m
    // from it, the first gets it and the second waits for its next pair in the list. As the list
    // pairs everybody with every door, someone stays unsent only when all rafts are full.
    for (const auto& [distance, i, exit] : choices)
        if (sent[i].empty() && room[exit] > 0) {
            sent[i] = exit;
            --room[exit];
            ++byExit[exit];
        }
    for (std::size_t i = 0; i < people.size(); ++i) {
        ASSERT_FALSE(sent[i].empty()) << "more passengers than raft seats";
        people[i]->SetTrackBehavior(Request("ExitPlane", sent[i]));
    }
    for (const std::string& exit : doors) {
        world.Find(exit)->GetComponent<Door>()->StartOpeningFloorLevel();
        Slide* slide = world.Find(exit)->GetComponent<Slide>();
        // No crew member opens these doors and no time-line runs the slides, so both flags are set
        // together with the opening.
        slide->deployingRequested = slide->deployable = true;
    }
    auto seated = [&] {
        return int(std::count_if(people.begin(), people.end(), [](Passenger* p) { return SeatUnder(*p) && p->isSeated; }));
    };
    float t = 0;
    for (; t < limit && seated() < int(people.size()); t += 0.02f) world.Step(0.02);
    std::set<RaftSeat*> seats;
    // Those left without a seat are counted by the leaf they were in, so a failure tells where
    // they got held up.
    std::map<std::string, int> stuck;
    for (Passenger* p : people)
        if (RaftSeat* seat = SeatUnder(*p)) seats.insert(seat);
        else ++stuck[p->CurrentLeafName()];
    EXPECT_EQ(seats.size(), people.size()) << "one to a seat; not seated: " << ::testing::PrintToString(stuck);
    std::printf("%s on water: %zu passengers on the rafts after %.1f s (%s)\n", scene.c_str(), people.size(), t,
                ::testing::PrintToString(byExit).c_str());
}

// The limits are simulated seconds; a run stops earlier once everybody sits.
TEST(WaterEvacuationTest, TheWholeA320LeavesByItsDoorsOntoTheRafts) { EvacuateOnWater("EvacuationAirbusA320", 240); }
TEST(WaterEvacuationTest, TheWhole777LeavesByItsDoorsOntoTheRafts) { EvacuateOnWater("EvacuationBoeing777300ER", 300); }
TEST(WaterEvacuationTest, TheWholeERJ145LeavesByItsDoorsOntoTheRafts) { EvacuateOnWater("EvacuationEmbraerERJ145", 180); }

}  // namespace
