/*
 * Puts one player passenger into a small simulated world and checks which behaviour it runs, what
 * its stack expects next, what actions it is offered and which mistakes end the run. The fixture
 * seats the player in an A320; tests then change its public fields or hand it requests, step the
 * world some frames and read the result back as names. Offers are rebuilt during a frame, so a
 * changed field shows in them only after a step. The last tests replace the usual manager and
 * record the causes of a game over instead.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/runtime/SimulationManagerForMG.h"
#include "game/runtime/UserPassenger.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using engine::Vector3;
using Names = std::vector<std::string>;

class UserPassengerTest : public ::testing::Test {
protected:
    UserPassengerTest() {
        engine::GameObject* go = w.world.CreateGameObject("MaleUser");
        go->SetTag("Player");
        go->AddComponent<engine::Animator>("Animation/Player");
        user = go->AddComponent<UserPassenger>();
        // Seat 7B has A on its left and C on its right, so the tests of seated offers can fill or
        // free a neighbour on both sides.
        user->plane = std::make_shared<Airplane>(Schemas::AircraftModelType::AirbusA320);
        user->AssignInitialSeat(user->plane->FindSeat(7, Schemas::SeatColumnType::B));
    }
    // Flattens the offers to "Name" or "Name/Target" in their order, so that one comparison checks
    // content, targets and order together. Every offer must have a name, because it is
    // dereferenced unchecked; a target may be absent.
    Names Offers() const {
        Names out;
        for (auto& b : user->avaiableBehaviors) out.push_back(*b->Name + (b->Target ? "/" + *b->Target : ""));
        return out;
    }
    // Names the entry at the back of the stack, the one expected next. An empty string stands for
    // an empty stack, so tests can compare without checking first.
    std::string Top() const { return user->userBehaviorStack.empty() ? "" : user->userBehaviorStack.back()->name; }
    // Takes the player out of the seat by hand, without running a stand-up behaviour: seat, flag
    // and animator parameter are cleared together so that they agree. Heading is in degrees about
    // the vertical axis, and 0 looks along +z, which is why the people ahead are placed at
    // positive z.
    void Stand(Vector3 at, float heading = 0) {
        user->AssignSeat(nullptr);
        user->isSeated = false;
        user->gameObject().GetComponent<engine::Animator>()->SetBool("OnSeatBlock", false);
        user->transform().SetPositionAndRotation(at, engine::Quaternion::Euler(0, heading, 0));
        user->detectCollisionTime = std::numeric_limits<float>::max();  // look for aisle zones at once
    }
    // Adds a trigger box of 2 m a side around a point 1 m above the given one, so it surrounds a
    // standing person rather than lying half below the floor.
    engine::GameObject* Zone(Aisle::AislePosition position, Vector3 at) {
        engine::GameObject* z = w.world.CreateGameObject("Zone");
        z->transform().SetPosition(at + Vector3(0, 1, 0));
        auto* box = z->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 2};
        z->AddComponent<Aisle>()->aislePosition = position;
        return z;
    }
    // Adds another person with a body that physics queries can hit: the layer marks it as a
    // person, and the capsule is centred 1 m above its feet.
    Passenger* Ahead(const std::string& name, Vector3 at, bool luggage) {
        Passenger* p = w.AddPerson(name, at);
        p->gameObject().SetLayer(engine::Layers::NameToLayer("Person"));
        auto* body = p->gameObject().AddComponent<engine::CapsuleCollider>();
        body->center = {0, 1, 0};
        body->radius = 0.25f;
        p->hasLuggage = luggage;
        return p;
    }

    RuntimeWorld w;
    // Owned by its game object inside w, so the pointer must not be deleted here.
    UserPassenger* user = nullptr;
};

TEST_F(UserPassengerTest, ExpectedBehaviorsStartNothingInActiveMode) {
    w.Step();
    ASSERT_EQ(user->MainBehaviorName(), "Idle");
    // In active mode a track request only tells what the player ought to do. It lands on the stack
    // with its target, while the running behaviour stays Idle even after three frames.
    user->SetTrackBehavior(RuntimeWorld::Request("Wait", "1L"));
    w.Step(3);
    EXPECT_EQ(user->MainBehaviorName(), "Idle");
    EXPECT_EQ(Top(), "Wait");
    EXPECT_EQ(user->GetTopRightBehaviorTarget(), "1L");
}

TEST_F(UserPassengerTest, PassiveModeStartsTheExpectedBehaviorNextFrame) {
    user->passiveMode = true;
    w.Step();
    // The mode is set and one frame run before the request, so the single step that follows is
    // what turns the expectation into the main behaviour.
    user->SetTrackBehavior(RuntimeWorld::Request("Wait", "1L"));
    w.Step();
    EXPECT_EQ(user->MainBehaviorName(), "Wait");
    EXPECT_EQ(user->MainBehaviorTarget(), "1L");
    EXPECT_EQ(user->CurrentLeafName(), "Wait");
}

TEST_F(UserPassengerTest, OnlyACompletedBehaviorOfTheSameNamePopsTheStack) {
    w.AddComplex(SequenceXml("Quick", {{"", "Wait", "", false, "AlwaysTrue"}}));
    w.Step();
    // Carries an end condition that the test relies on to hold at once, unlike the plain "Wait"
    // request, which has none and keeps running.
    auto doneAtOnce = RuntimeWorld::Request("Wait");
    doneAtOnce->BooleanCondition = std::make_shared<Schemas::AtomicBooleanConditionType>();

    user->SetTrackBehavior(RuntimeWorld::Request("Wait"));
    user->SetUserSelectedBehavior(RuntimeWorld::Request("Quick"));
    w.Step(6);
    EXPECT_EQ(Top(), "Wait") << "a completed \"Quick\" is not the expected \"Wait\"";
    user->SetUserSelectedBehavior(doneAtOnce);
    // Picking an action empties the offers immediately, before any frame has run.
    EXPECT_TRUE(user->avaiableBehaviors.empty());
    w.Step(3);
    EXPECT_EQ(Top(), "");
}

// Out of the aircraft the player walks and jumps by itself: a way out it picked ends with the
// step that took it out, before the walk that would follow; inside the cabin the same way out
// goes on to that walk, and outside a plain action of the player's runs on.
TEST_F(UserPassengerTest, AWayOutPickedEndsOnceItHasTakenThePlayerOut) {
    // The Hatch step ends by its AlwaysTrue condition; the Walk step has no condition and stays
    // current. Reading the leaf's target therefore tells which of the two is running.
    w.AddComplex(SequenceXml("WayOut", {{"", "Wait", "Hatch", false, "AlwaysTrue"}, {"", "Wait", "Walk"}}));
    w.Step();
    auto leafTarget = [&] { return user->currentLeafBehavior->Target.value_or(""); };
    user->SetUserSelectedBehavior(RuntimeWorld::Request("WayOut"));
    w.Step(8);
    EXPECT_EQ(user->MainBehaviorName(), "WayOut");
    EXPECT_EQ(leafTarget(), "Walk");

    user->SetUserSelectedBehavior(RuntimeWorld::Request("WayOut"));
    // This field is the only difference from the first run. With it set, the sequence is dropped
    // when Hatch completes and the player falls back to Idle instead of reaching Walk.
    user->chosenExit = "LeftOverwing1";  // what the passage through the hatch leaves
    w.Step(3);
    EXPECT_EQ(leafTarget(), "Hatch");
    w.Step(5);
    EXPECT_EQ(user->MainBehaviorName(), "Idle");
    EXPECT_EQ(user->CurrentLeafName(), "Idle");

    // chosenExit is still set here, yet a plain "Wait" keeps running, so being outside does not by
    // itself end a picked action.
    user->SetUserSelectedBehavior(RuntimeWorld::Request("Wait"));
    w.Step(8);
    EXPECT_EQ(user->MainBehaviorName(), "Wait");
}

TEST_F(UserPassengerTest, UnfoldingNeverLoopsAndPassesStepsThePlayerCannotTake) {
    // The guard of its only step is false, so "Empty" unfolds to nothing. As a repeatable step of
    // "Outer" it would be tried forever if unfolding repeated a step that yields no action.
    w.AddComplex(SequenceXml("Empty", {{"!AlwaysTrue", "Wait"}}));
    w.AddComplex(SequenceXml("Outer", {{"", "BlockExit"}, {"", "Empty", "", true}, {"", "Wait", "ParentTarget"}}));
    w.Step();
    // BlockExit and Empty are passed over, leaving the third step. Its ParentTarget is replaced by
    // the target of the outer request, hence "2R".
    user->SetTrackBehavior(RuntimeWorld::Request("Outer", "2R"));
    EXPECT_EQ(Top(), "Wait");
    EXPECT_EQ(user->GetTopRightBehaviorTarget(), "2R");
    user->SetTrackBehavior(RuntimeWorld::Request("BlockExit"));
    EXPECT_TRUE(user->userBehaviorStack.empty()) << "a crew action expects nothing of the player";
}

TEST_F(UserPassengerTest, SeatedOffersFollowBeltMasksVestAndNeighbours) {
    auto seatA = user->plane->FindSeat(7, Schemas::SeatColumnType::A);
    auto seatC = user->plane->FindSeat(7, Schemas::SeatColumnType::C);
    // Push is offered only towards occupied seats: both sides at first, then just Left once seat C
    // is freed.
    seatA->free = seatC->free = false;
    user->hasSeatBeltFastened = true;
    w.manager->masksTriggered = true;
    w.Step();
    EXPECT_EQ(Offers(), (Names{"Brace", "StandUp", "TakeAndWearOxygenMask", "TakeAndWearLifeVest", "Push/Left",
                               "Push/Right", "UnfastenSeatBelt"}));
    user->hasLifeVest = true;
    seatC->free = true;
    w.Step();
    EXPECT_EQ(Offers(), (Names{"InflateLifeVest", "Brace", "StandUp", "TakeAndWearOxygenMask", "Push/Left",
                               "UnfastenSeatBelt"}));
    // Bracing removes standing up, pushing, masks and the belt from the offers, although the belt
    // is still fastened and the masks still triggered. Dropping luggage and inflating the vest
    // remain.
    user->isBracing = true;
    user->hasLuggage = true;
    w.Step();
    EXPECT_EQ(Offers(), (Names{"DropLuggage", "InflateLifeVest", "Unbrace"}));
}

TEST_F(UserPassengerTest, OffersAreFrozenWhileAnActionRunsAndExtrasComeFirst) {
    w.Step();
    // Queued extras are moved to the front of the next rebuilt list and leave the queue, so they
    // are added once.
    user->behaviorsToAdd.push_back(RuntimeWorld::Request("ReachAndExitDoorOnWings", "LeftOverwing1"));
    w.Step();
    ASSERT_FALSE(Offers().empty());
    EXPECT_EQ(Offers().front(), "ReachAndExitDoorOnWings/LeftOverwing1");
    EXPECT_TRUE(user->behaviorsToAdd.empty());
    user->SetUserSelectedBehavior(RuntimeWorld::Request("Wait"));
    // Would change the offers if they were rebuilt. The list stays empty because picking "Wait"
    // cleared it and that action has no end.
    user->hasSeatBeltFastened = true;
    w.Step(3);
    EXPECT_TRUE(Offers().empty()) << "nothing is rebuilt while the action runs";
}

TEST_F(UserPassengerTest, InANarrowAisleThePersonAheadCanBePushedAndWarned) {
    Stand({0, 0, 0});
    Zone(Aisle::AislePosition::Center, {0, 0, 0});
    // One metre ahead and carrying luggage, so the same person is the target of both the push and
    // the warning.
    Ahead("Luggager", {0, 0, 1}, true);
    w.Step(2);
    EXPECT_EQ(Offers(), (Names{"BendDown", "Push/Luggager", "WarnLuggager/Luggager", "Lean/Left", "Lean/Right"}));
}

TEST_F(UserPassengerTest, BentDownTheLuggageFartherAheadIsWarned) {
    Stand({0, 0, 0});
    user->isBentDown = true;
    Zone(Aisle::AislePosition::Center, {0, 0, 0});
    // The nearer person has no luggage and hides neither the carrier 2.5 m away nor its warning.
    // Bending down also withdraws pushing and leaning.
    Ahead("Empty", {0, 0, 1}, false);
    Ahead("Carrier", {0, 0, 2.5f}, true);
    w.Step(2);
    EXPECT_EQ(Offers(), (Names{"Rise", "WarnLuggager/Carrier"}));
}

TEST_F(UserPassengerTest, DoorsAreOfferedWhenFacedNearAndOpenCloseEnough) {
    engine::GameObject* exit = w.world.CreateGameObject("1L");
    Door* door = exit->AddComponent<Door>();
    door->isFloorLevel = true;
    exit->AddComponent<Slide>();
    user->doors = {door};
    Zone(Aisle::AislePosition::FullWidth, {0, 0, 0});
    w.Step();

    // One metre from the door and facing it: near enough to push or open, but beyond the 0.75 m
    // needed to jump once it is open.
    Stand({0, 0, -1});
    w.Step(2);
    EXPECT_EQ(Offers(), (Names{"BendDown", "Push/1L", "OpenFloorLevelDoor/1L"}));
    // A door already on its way open can still be pushed at but is not offered for opening again.
    door->opening = true;
    w.Step();
    EXPECT_EQ(Offers(), (Names{"BendDown", "Push/1L"}));

    door->open = true;
    w.Step();
    EXPECT_EQ(Offers(), (Names{"BendDown"})) << "an open door farther than 0.75 m";
    Stand({0, 0, -0.7f});
    w.Step();
    EXPECT_EQ(Offers(), (Names{"BendDown", "JumpAndSlide/1L"}));
    Stand({0, 0, -0.7f}, 100);
    w.Step();
    EXPECT_EQ(Offers(), (Names{"BendDown"})) << "turned away by 100 degrees";
}

// ---------------------------------------------------------------- generated missions

class GeneratedMissionManager : public SimulationManagerForMG {
protected:
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
};

class SafetyRulesTest : public UserPassengerTest {
protected:
    SafetyRulesTest() {
        w.manager->SetEnabled(false);
        w.world.CreateGameObject("MG")->AddComponent<GeneratedMissionManager>();
        // Collects each reported cause in place of the real ending, and returns true to the
        // caller.
        RuntimeLinks::gameOver = [this](GameOverCause c, engine::Handle<Door>) {
            raised.push_back(c);
            return true;
        };
        Stand({0, 0, 0});
    }
    std::vector<GameOverCause> raised;
};

TEST_F(SafetyRulesTest, InflatingTheVestOutsideTheDoorAreaEndsTheRunOnce) {
    Zone(Aisle::AislePosition::Center, {0, 0, 0});
    user->hasLifeVest = user->hasInflatedLiveVest = true;
    w.Step();
    EXPECT_EQ(raised, std::vector<GameOverCause>{GameOverCause::EarlyInflateLiveVest});
    EXPECT_TRUE(user->gameOver);
    // A second mistake made after the end must add nothing, so the count stays at one.
    user->koNoBrace = true;
    w.Step(5);
    EXPECT_EQ(raised.size(), 1u) << "nothing more once the run is over";
}

TEST_F(SafetyRulesTest, LuggageTimeAddsUpOverSeparatePeriods) {
    user->hasLuggage = true;
    w.Step(250);  // 5 s
    user->hasLuggage = false;
    w.Step(100);
    user->hasLuggage = true;
    // At 0.02 s a frame, 250 and 99 frames carry luggage for 5 + 1.98 = 6.98 s, which is still
    // allowed; three more make 7.04 s and end the run. The 100 frames without luggage neither
    // count nor reset the sum.
    w.Step(99);
    EXPECT_TRUE(raised.empty());
    w.Step(3);
    EXPECT_EQ(raised, std::vector<GameOverCause>{GameOverCause::KeepLuggage});
}

}  // namespace
