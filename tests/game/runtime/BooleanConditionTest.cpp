/*
 * Evaluates condition trees against a person and a target exit and checks the answers. Small
 * builders wrap atomic names in Not, And and Or nodes, and the fixture supplies a floor-level door
 * with its own slide, an overwing door whose slide hangs on a separate object, and one passenger
 * in a cabin. Door and slide lookups go through static caches in BooleanCondition that outlive a
 * world, so the fixture empties them before creating anything. Later changes to a cached door or
 * slide are still seen, because the caches hold the component and not its state.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/runtime/BooleanCondition.h"
#include "game/runtime/CrewMember.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using namespace Schemas;
using N = AtomicBooleanConditionNameType;

Ptr<BooleanConditionType> Atom(N name) {
    auto a = std::make_shared<AtomicBooleanConditionType>();
    a->Name = name;
    return a;
}
Ptr<BooleanConditionType> Not(Ptr<BooleanConditionType> c) {
    auto n = std::make_shared<NotBooleanConditionType>();
    n->BooleanCondition = std::move(c);
    return n;
}
// T is the And or the Or node type; both keep their inner conditions in a list of the same name,
// whose order is the order of evaluation.
template <class T>
Ptr<BooleanConditionType> List(std::vector<Ptr<BooleanConditionType>> inner) {
    auto c = std::make_shared<T>();
    c->BooleanCondition = std::move(inner);
    return c;
}

class BooleanConditionTest : public ::testing::Test {
protected:
    BooleanConditionTest() {
        // The caches are static and would otherwise still hold entries made by the previous test's
        // world, including remembered misses.
        BooleanCondition::ResetDictionaries();
        door = Exit("2L")->AddComponent<Door>();
        door->isFloorLevel = true;
        slide = door->gameObject().AddComponent<Slide>();
        wingDoor = Exit("LeftOverwing1")->AddComponent<Door>();
        wingDoor->isOnWings = true;
        // This slide sits on an object named after the overwing group and not on the exit
        // "LeftOverwing1", which has a door but no slide of its own.
        wingSlide = Exit("LeftOverwingSlide")->AddComponent<Slide>();
        w.Step();  // the exits' start steps
        person = w.AddPerson("P");
        person->plane = std::make_shared<Airplane>(AircraftModelType::Boeing777300ER);
    }
    engine::GameObject* Exit(const std::string& name) { return w.world.CreateGameObject(name); }
    // Wraps the name in a single atomic node, so the whole evaluation path runs even for one
    // condition. Without a person given, the fixture's passenger is used.
    bool Is(N name, const std::string& target = "2L", Person* p = nullptr) {
        return BooleanCondition::Evaluate(Atom(name), p ? p : person, target);
    }
    void Sit(const char* column, int row = 20) {
        // The column text must name a SeatColumnType, as the conversion result is dereferenced
        // directly. A later call replaces the seat of an earlier one.
        person->AssignSeat(person->plane->FindSeat(row, *FromIdentifier<SeatColumnType>(column)));
    }

    RuntimeWorld w;
    Door* door;
    Slide* slide;
    Door* wingDoor;
    Slide* wingSlide;
    Passenger* person;
};

TEST_F(BooleanConditionTest, CombinationsShortCircuitInDocumentOrder) {
    auto alwaysTrue = Atom(N::AlwaysTrue);
    auto openable = Atom(N::DoorIsOpenable);
    // Empty lists give the neutral result of their operator: And finds nothing false, Or finds
    // nothing true. A missing condition, in contrast, counts as false.
    EXPECT_TRUE(BooleanCondition::Evaluate(List<AndBooleanConditionType>({}), person, ""));
    EXPECT_FALSE(BooleanCondition::Evaluate(List<OrBooleanConditionType>({}), person, ""));
    EXPECT_FALSE(BooleanCondition::Evaluate(Not(alwaysTrue), person, ""));
    EXPECT_FALSE(BooleanCondition::Evaluate(nullptr, person, ""));

    // The first false inner condition stops an And: the door of "9R" is never looked up.
    EXPECT_FALSE(BooleanCondition::Evaluate(List<AndBooleanConditionType>({Not(alwaysTrue), openable}), person, "9R"));
    // A lookup would have left an entry under "9R", so its absence shows that the second condition
    // was not evaluated. The Or below stops in the same way at its first true condition.
    EXPECT_FALSE(BooleanCondition::doorCache.count("9R"));
    EXPECT_TRUE(BooleanCondition::Evaluate(List<OrBooleanConditionType>({alwaysTrue, openable}), person, "9R"));
    EXPECT_FALSE(BooleanCondition::doorCache.count("9R"));
}

TEST_F(BooleanConditionTest, ExitSidesComeFromTheName) {
    struct Case {
        const char* target;
        // The side may be a letter after or before the number, or the word at the start of the
        // name. "Center" ends in a small r and is on neither side, so the case of the letter
        // matters. Most of these exits have no object in the scene, which shows that the text
        // alone decides.
        bool left, right;
    } cases[] = {{"2L", true, false}, {"L1", true, false}, {"LeftOverwing1", true, false}, {"4R", false, true},
                 {"RightOverwing2", false, true}, {"Center", false, false}, {"", false, false}};
    for (auto& c : cases) {
        EXPECT_EQ(Is(N::ExitIsOnLeft, c.target), c.left) << c.target;
        EXPECT_EQ(Is(N::ExitIsOnRight, c.target), c.right) << c.target;
    }
}

TEST_F(BooleanConditionTest, DoorAndSlideConditionsReadTheExit) {
    door->openable = true;
    slide->deployed = false;
    EXPECT_TRUE(Is(N::DoorIsFloorLevel));
    EXPECT_TRUE(Is(N::DoorIsOpenable));
    EXPECT_FALSE(Is(N::DoorIsOpen));
    EXPECT_FALSE(Is(N::ExitIsOnWings));
    EXPECT_TRUE(Is(N::DoorHasSlide));
    EXPECT_FALSE(Is(N::SlideIsDeployed));
    // The slide was already looked up above; the new value must be seen through the cached entry.
    slide->deployed = true;
    EXPECT_TRUE(Is(N::SlideIsDeployed));
    // An exit without a slide counts as deployed; a target naming nothing is no door.
    EXPECT_TRUE(Is(N::SlideIsDeployed, "3R"));
    EXPECT_FALSE(Is(N::DoorHasSlide, "3R"));
    // SlideIsDeployed is left out of this list on purpose of its rule: a missing slide answers
    // true there, whereas a missing door answers false to each of these.
    for (N n : {N::DoorIsOpenable, N::DoorIsOpen, N::DoorIsFloorLevel, N::ExitIsOnWings, N::DoorIsOpening})
        EXPECT_FALSE(Is(n, "NoSuchExit"));
    EXPECT_TRUE(Is(N::ExitIsOnWings, "LeftOverwing1"));
}

TEST_F(BooleanConditionTest, OverwingSlidesAreFoundByTheirGroupAndCachedUnderTheExit) {
    // The number is dropped to reach the shared slide: "LeftOverwing1" leads to
    // "LeftOverwingSlide". The entry is stored under the name that was asked for, so the next
    // request for this exit needs no second mapping.
    EXPECT_EQ(BooleanCondition::GetSlide("LeftOverwing1"), wingSlide);
    EXPECT_EQ(BooleanCondition::slideCache.at("LeftOverwing1").get(), wingSlide);
    EXPECT_FALSE(BooleanCondition::slideCache.count("LeftOverwingSlide"));
    // A slide missing once stays missing for the simulation, until the caches are emptied.
    EXPECT_EQ(BooleanCondition::GetSlide("RightOverwing2"), nullptr);
    // The slide now exists, yet the miss recorded for "RightOverwing2" still answers until the
    // reset.
    Exit("RightOverwingSlide")->AddComponent<Slide>();
    EXPECT_EQ(BooleanCondition::GetSlide("RightOverwing2"), nullptr);
    BooleanCondition::ResetDictionaries();
    EXPECT_NE(BooleanCondition::GetSlide("RightOverwing2"), nullptr);
}

// Doors behave differently from missing slides: once the cached door is destroyed the lookup gives
// null, and a new object of the same name is found without emptying the caches.
TEST_F(BooleanConditionTest, CachedExitsOfAGoneSceneAreNotSeen) {
    EXPECT_EQ(BooleanCondition::GetDoor("2L"), door);
    w.world.Destroy(&door->gameObject());
    EXPECT_EQ(BooleanCondition::GetDoor("2L"), nullptr);
    Door* replacement = Exit("2L")->AddComponent<Door>();
    EXPECT_EQ(BooleanCondition::GetDoor("2L"), replacement);
}

TEST_F(BooleanConditionTest, PersonConditionsReadThePerson) {
    // No seat has been assigned here, so being seated is a matter of posture and not of holding a
    // seat.
    EXPECT_TRUE(Is(N::PersonSeated));
    EXPECT_FALSE(Is(N::PersonHasExited));
    // Choosing an exit is enough to count as having exited; the person's position plays no part.
    person->chosenExit = "2L";
    EXPECT_TRUE(Is(N::PersonHasExited));
    person->hasLuggage = true;
    EXPECT_TRUE(Is(N::PersonHasLuggage));
    CrewMember* crew = w.AddPerson<CrewMember>("Crew");
    EXPECT_FALSE(Is(N::PersonHasLuggage, "", crew)) << "only passengers carry luggage";
    EXPECT_FALSE(Is(N::PersonHasOxygenMask));
    person->oxygenMask = w.world.CreateGameObject("Mask");
    EXPECT_TRUE(Is(N::PersonHasOxygenMask));
}

TEST_F(BooleanConditionTest, SeatConditionsAskTheCabin) {
    EXPECT_FALSE(Is(N::PersonIsOnLeftSeats)) << "no seat: every seat condition is false";
    EXPECT_FALSE(Is(N::SeatOnLeftExists));
    Sit("A");  // window seat of the left block
    EXPECT_TRUE(Is(N::PersonIsOnLeftSeats));
    EXPECT_FALSE(Is(N::SeatOnLeftExists));
    EXPECT_TRUE(Is(N::SeatOnRightExists));
    // From seat A there is a neighbour to the right but none to the left. Exactly "Left" asks for
    // the left side and any of the other texts tried, even "left" or an empty one, is answered as
    // the right side.
    EXPECT_FALSE(Is(N::SeatTowardsTargetExists, "Left"));
    for (const char* other : {"Right", "left", ""}) EXPECT_TRUE(Is(N::SeatTowardsTargetExists, other)) << other;
    Sit("E");
    EXPECT_TRUE(Is(N::PersonIsOnCentralSeats));
    // The two answers must differ: a central seat is closer to one side, never to both or neither.
    EXPECT_NE(Is(N::PersonIsOnCentralSeatsCloserToLeft), Is(N::PersonIsOnCentralSeatsCloserToRight));
    EXPECT_FALSE(Is(N::PersonIsOnSeatBlock)) << "the seat has no placeholder in this scene";
}

TEST_F(BooleanConditionTest, FacingIsMeasuredTowardsTheNamedObjects) {
    // The two objects lie on opposite sides along the z axis, at +10 and -10, so one is ahead of
    // the person and the other behind. A name without an object is not forward.
    Exit("AircraftFront")->transform().SetPosition({0, 0, 10});
    Exit("Behind")->transform().SetPosition({0, 0, -10});
    person->transform().SetParent(nullptr);
    EXPECT_TRUE(Is(N::PersonIsFacedTowardsFront));
    EXPECT_TRUE(Is(N::ExitIsForward, "AircraftFront"));
    EXPECT_FALSE(Is(N::ExitIsForward, "Behind"));
    EXPECT_FALSE(Is(N::ExitIsForward, "Nowhere"));
}

TEST_F(BooleanConditionTest, ValuesOutsideTheNamesAreFalseWithALogLine) {
    engine::LogCapture log;
    // The cast makes a value that matches no enumerator, which gets past the known cases to the
    // fallback.
    EXPECT_FALSE(Is(N(31)));
    EXPECT_TRUE(log.Contains("Should never reach this line!"));
}

}  // namespace
