/*
 * Checks the cabin model that Airplane builds from an aircraft definition and the scene objects
 * already in the world. The fixture tests load a scene, construct the plane and then query rows,
 * seats, aisle locks, luggage and exits; the plain tests leave out the definition or the scene, or
 * alter the rows afterwards. Order matters throughout: placeholders are looked up when the plane
 * is constructed, so scene changes must come before it, and a LogCapture must exist before the
 * constructor can log. Row numbers, as printed in the cabin, and row indexes, as used by seatRows
 * and the aisle flags, are separate things that the tests keep apart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "support/TempAssets.h"

using namespace engine;
using Schemas::AircraftModelType;
using Schemas::SeatColumnType;
using Schemas::SideType;
using P = Aisle::AislePosition;

namespace {

// A cabin scene loaded into a world of its own, and the cabin model built on it.
class CabinFixture : public ::testing::Test {
protected:
    // Airplane receives just the model, so the scene has to be in the world before it is
    // constructed. A second call replaces the previous plane.
    void Load(AircraftModelType model) {
        ASSERT_TRUE(world.scenes().LoadScene(CabinDefinition::ModelIdentifier(model)));
        plane = std::make_unique<Airplane>(model);
    }
    // The name must exist in the scene, since the result of Find is dereferenced directly.
    Vector3 PositionOf(const std::string& name) { return world.Find(name)->transform().position(); }
    SeatRef Seat(int row, char column) { return plane->FindSeat(row, SeatColumnType(column - 'A')); }

    // Declared before plane, so it is destroyed after it and the cabin model never outlives its
    // world.
    World world;
    std::unique_ptr<Airplane> plane;
};

TEST_F(CabinFixture, EachCabinBuildsItsRowsSeatsAndExitsFromTheScene) {
    struct Case {
        AircraftModelType model;
        int rows, seats, exits, crew;
    } cases[] = {
        {AircraftModelType::AirbusA320, 30, 174, 8, 4},
        {AircraftModelType::Boeing777300ER, 41, 370, 10, 10},
        {AircraftModelType::EmbraerERJ145, 17, 50, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CabinDefinition::ModelIdentifier(c.model));
        // Capturing starts before Load, so a complaint made while the cabin is being built fails
        // the case.
        LogCapture log;
        Load(c.model);
        // The streamed front() is evaluated only when the check fails, that is, when there is at
        // least one line.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        EXPECT_EQ(plane->seatRows.size(), std::size_t(c.rows));
        EXPECT_EQ(plane->GetSeatNumber(), c.seats);
        EXPECT_EQ(plane->GetAllSeats().size(), std::size_t(c.seats));
        EXPECT_EQ(plane->exitPositions.size(), std::size_t(c.exits));
        EXPECT_EQ(plane->GetMandatoryFlightAssistantNumber(), c.crew);
        // There is one flag per row index, even in the single-aisle cabins.
        EXPECT_EQ(plane->leftAisleFree.size(), std::size_t(c.rows));
        for (const SeatRef& s : plane->GetAllSeats()) EXPECT_TRUE(s->gameObject) << "row " << s->row;
    }
}

TEST_F(CabinFixture, RowNumbersAndRowIndexesStayApartWhereNumbersSkip) {
    Load(AircraftModelType::Boeing777300ER);
    // Rows 1-2, 6-12, 14-45.
    EXPECT_EQ(plane->FindSeatRowIndex(1), 0);
    EXPECT_EQ(plane->FindSeatRowIndex(6), 2);
    // Two rows (1-2) and seven rows (6-12) come before row 14, which gives index 9. Row 13 falls
    // in a gap and gives -1, not the index of a neighbouring row.
    EXPECT_EQ(plane->FindSeatRowIndex(14), 9);
    EXPECT_EQ(plane->FindSeatRowIndex(13), -1);
    EXPECT_EQ(plane->FindSeatRow(13), nullptr);
    EXPECT_EQ(plane->FindSeat(13, SeatColumnType::A), nullptr);
    EXPECT_EQ(plane->FindSeat(14, SeatColumnType::I), nullptr);  // the cabin has no column I

    SeatRef c14 = Seat(14, 'C');
    ASSERT_TRUE(c14);
    EXPECT_EQ(c14->gameObject->name(), "C14");
    EXPECT_EQ(c14->side, SideType::Left);
    plane->LockAisleNearSeat(c14.get());
    // The flags are addressed by row index, so locking beside row 14 clears entry 9. Entry 12,
    // which is row 17, must stay free.
    EXPECT_FALSE(plane->leftAisleFree[9]);
    EXPECT_TRUE(plane->leftAisleFree[12]);
    plane->UnlockAisleNearSeat(c14.get());
    EXPECT_TRUE(plane->leftAisleFree[9]);
}

// Neighbours come from the seats present in a block, not from arithmetic on column letters. At a
// block's edge the answer is null, even if another seat lies across the aisle.
TEST_F(CabinFixture, SeatNeighboursStopAtTheirBlock) {
    Load(AircraftModelType::AirbusA320);
    EXPECT_EQ(plane->GetSeatOnLeft(Seat(7, 'B').get()), Seat(7, 'A'));
    EXPECT_EQ(plane->GetSeatOnRight(Seat(7, 'B').get()), Seat(7, 'C'));
    EXPECT_EQ(plane->GetSeatOnLeft(Seat(7, 'A').get()), nullptr);
    EXPECT_EQ(plane->GetSeatOnRight(Seat(7, 'C').get()), nullptr);  // D is across the aisle
    EXPECT_EQ(plane->GetSeatOnLeft(Seat(7, 'D').get()), nullptr);
    EXPECT_EQ(plane->GetSeatOnLeft(Seat(2, 'C').get()), Seat(2, 'A'));  // the front cabin has no B
}

TEST_F(CabinFixture, TheTwoSeatsOfASingleAisleCellShareItsLock) {
    Load(AircraftModelType::AirbusA320);
    // C and D face each other over the one aisle, so both map to the Center flag of their row,
    // while C in row 8 uses the next row's flag.
    SeatRef c7 = Seat(7, 'C'), d7 = Seat(7, 'D'), c8 = Seat(8, 'C');
    EXPECT_EQ(plane->GetNearbyAislePosition(c7.get(), plane->FindSeatRowIndex(7)), P::Center);
    EXPECT_EQ(plane->GetNearbyAislePosition(d7.get(), plane->FindSeatRowIndex(7)), P::Center);
    plane->LockAisleNearSeat(c7.get());
    EXPECT_FALSE(plane->IsAisleNearSeatFree(d7.get()));
    EXPECT_TRUE(plane->IsAisleNearSeatFree(c8.get()));
    plane->LockAisleNearSeat(c7.get());  // a flag, not a counter
    // Two locks through C are undone by a single unlock through D, so a caller cannot rely on
    // nested locking.
    plane->UnlockAisleNearSeat(d7.get());
    EXPECT_TRUE(plane->IsAisleNearSeatFree(c7.get()));
    // With Center as their aisle, C is not reported as closer to the left one, nor D to the right
    // one.
    EXPECT_FALSE(plane->IsSeatCloserToLeft(c7.get()));
    EXPECT_FALSE(plane->IsSeatCloserToRight(d7.get()));
}

// The central block D to G is split in half: D and E go with the left aisle, F and G with the
// right. Luggage is kept at the aisle seat of the same half, so E maps to D and F to G. In the
// side blocks, A maps to C and K to H.
TEST_F(CabinFixture, CentralSeatsBelongToTheNearerAisleAndTheirLuggageToItsSide) {
    Load(AircraftModelType::Boeing777300ER);
    int index = plane->FindSeatRowIndex(20);
    struct Case {
        char column;
        P aisle;
        char underLuggage;
    } cases[] = {
        {'D', P::Left, 'D'}, {'E', P::Left, 'D'}, {'F', P::Right, 'G'}, {'G', P::Right, 'G'},
        {'A', P::Left, 'C'}, {'C', P::Left, 'C'}, {'H', P::Right, 'H'}, {'K', P::Right, 'H'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        SeatRef seat = Seat(20, c.column);
        EXPECT_EQ(plane->GetNearbyAislePosition(seat.get(), index), c.aisle);
        EXPECT_EQ(plane->FindSeatUnderLuggage(seat.get()), Seat(20, c.underLuggage));
    }
    // The pair must share a row and a luggage seat. E and D both use D, whereas F uses G and so
    // does not match its neighbour E, and E in row 21 does not match E in row 20.
    EXPECT_TRUE(plane->IsSeatUnderLuggage(Seat(20, 'E').get(), Seat(20, 'D').get()));
    EXPECT_FALSE(plane->IsSeatUnderLuggage(Seat(20, 'F').get(), Seat(20, 'E').get()));
    EXPECT_FALSE(plane->IsSeatUnderLuggage(Seat(21, 'E').get(), Seat(20, 'E').get()));
    EXPECT_TRUE(plane->IsSeatUnderLuggage(Seat(20, 'A').get(), Seat(20, 'C').get()));

    // Business rows have two central seats: E on the left aisle, F on the right.
    EXPECT_EQ(plane->GetNearbyAislePosition(Seat(8, 'F').get(), plane->FindSeatRowIndex(8)), P::Right);
}

// A stands alone on the left, so it is its own aisle seat. On the right, B is next to the aisle
// and holds the luggage for C.
TEST_F(CabinFixture, TheRegionalJetsSingleLeftSeatHoldsItsOwnLuggage) {
    Load(AircraftModelType::EmbraerERJ145);
    EXPECT_EQ(plane->FindSeatUnderLuggage(Seat(10, 'A').get()), Seat(10, 'A'));
    EXPECT_EQ(plane->FindSeatUnderLuggage(Seat(10, 'C').get()), Seat(10, 'B'));
    EXPECT_EQ(Seat(1, 'A'), nullptr);  // row 1 has only the pair on the right
}

TEST_F(CabinFixture, ClosestUsableExitIsStrictFloorLevelFirstAndIgnoresHeight) {
    Load(AircraftModelType::AirbusA320);
    Vector3 at2L = PositionOf("2L");
    EXPECT_EQ(plane->FindClosestUsableExit(at2L, {}), "2L");
    // Height is dropped from the distance: 50 units above the door still selects it.
    EXPECT_EQ(plane->FindClosestUsableExit(at2L + Vector3(0, 50, 0), {}), "2L");
    // The second argument lists exits to leave out. With 2L gone, the door straight across the
    // cabin is nearest.
    EXPECT_EQ(plane->FindClosestUsableExit(at2L, {"2L"}), "2R");

    // Across the aisle from the front doors both are as near: the one listed first wins.
    Vector3 between = (PositionOf("1L") + PositionOf("1R")) * 0.5f;
    EXPECT_EQ(plane->FindClosestUsableExit(between, {}), "1L");
    // On the left wall halfway between door 1L and the first hatch: the door wins.
    Vector3 halfway = (PositionOf("1L") + PositionOf("LeftOverwing1")) * 0.5f;
    EXPECT_EQ(plane->FindClosestUsableExit(halfway, {}), "1L");
    // Floor-level doors win ties but do not hide hatches: once 1L is excluded, the hatch on the
    // same wall is nearer than 1R, which is also a cabin width away.
    EXPECT_EQ(plane->FindClosestUsableExit(halfway, {"1L"}), "LeftOverwing1");

    // With all eight exits excluded there is no fallback to one of them.
    EXPECT_EQ(plane->FindClosestUsableExit(at2L, {"1L", "1R", "2L", "2R", "LeftOverwing1", "LeftOverwing2",
                                                  "RightOverwing1", "RightOverwing2"}),
              "");
    EXPECT_FLOAT_EQ(plane->DistanceFromClosestExit(at2L + Vector3(0, 9, 0)), 0.0f);
}

TEST_F(CabinFixture, OverwingBlocksAndWingDoors) {
    Load(AircraftModelType::AirbusA320);
    // The levels seat the overwing passengers in rows 10 and 11.
    EXPECT_TRUE(plane->IsSeatOnOverwingExitBlock(Seat(10, 'B').get(), "LeftOverwing1"));
    // An exit block is tied to one row and one side: row 10 for the first hatch and row 11 for the
    // second. The failing checks vary one thing at a time: E is on the wrong side, row 11 belongs
    // to the other hatch, and row 12 is beyond both.
    EXPECT_TRUE(plane->IsSeatOnOverwingExitBlock(Seat(11, 'A').get(), "LeftOverwing2"));
    EXPECT_FALSE(plane->IsSeatOnOverwingExitBlock(Seat(10, 'E').get(), "LeftOverwing1"));
    EXPECT_FALSE(plane->IsSeatOnOverwingExitBlock(Seat(11, 'B').get(), "LeftOverwing1"));
    EXPECT_FALSE(plane->IsSeatOnOverwingExitBlock(Seat(12, 'B').get(), "LeftOverwing2"));
    EXPECT_FALSE(plane->IsSeatOnOverwingExitBlock(Seat(10, 'B').get(), "NoSuchExit"));
    // The aisle seat is taken from the hatch's own row and side, so the first left hatch gives C
    // in row 10 and the second right one gives D in row 11. Door 1L is not an overwing exit and
    // yields null.
    EXPECT_EQ(plane->GetSeatOnAisleNearOverwingExit("LeftOverwing1"), Seat(10, 'C'));
    EXPECT_EQ(plane->GetSeatOnAisleNearOverwingExit("RightOverwing2"), Seat(11, 'D'));
    EXPECT_EQ(plane->GetSeatOnAisleNearOverwingExit("1L"), nullptr);

    auto left = plane->GetDoorsOnWing(SideType::Left);
    // An ASSERT, because the lines below index the vector.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->gameObject().name(), "LeftOverwing1");
    EXPECT_EQ(left[1]->gameObject().name(), "LeftOverwing2");
}

TEST_F(CabinFixture, AisleSeatNearestAlongTheCabinOnASide) {
    Load(AircraftModelType::Boeing777300ER);
    // Lies 0.1 off the row along the cabin, so the search has to pick the nearest row instead of
    // an exact match.
    Vector3 atRow20(0, 0, PositionOf("C20").z + 0.1f);
    // The text picks the side of the given aisle, not of the cabin: left of the left aisle is C,
    // and right of it is D.
    EXPECT_EQ(plane->GetSeatOnAisleNearPositionAndOnSide(atRow20, "Left", P::Left), Seat(20, 'C'));
    EXPECT_EQ(plane->GetSeatOnAisleNearPositionAndOnSide(atRow20, "Right", P::Left), Seat(20, 'D'));
    // The match is case-sensitive: "left" in lower case is not taken as "Left", so the seat on the
    // right of the right aisle, H, is returned.
    EXPECT_EQ(plane->GetSeatOnAisleNearPositionAndOnSide(atRow20, "left", P::Right), Seat(20, 'H'));
    EXPECT_EQ(plane->GetSeatOnAisleNearPositionAndOnSide(atRow20, "Left", P::Right), Seat(20, 'G'));
    // FullWidth does not single out an aisle, so there is no seat beside it to return.
    EXPECT_EQ(plane->GetSeatOnAisleNearPositionAndOnSide(atRow20, "Left", P::FullWidth), nullptr);
}

TEST_F(CabinFixture, ClosestSeatSkipsSeatsWithoutAPlaceholder) {
    // Loads the scene by hand rather than through Load, because a placeholder has to be switched
    // off between loading and construction.
    ASSERT_TRUE(world.scenes().LoadScene("AirbusA320"));
    // Read while the placeholder is still active, to be used as the search point later.
    Vector3 a1 = PositionOf("A01");
    world.Find("A01")->SetActive(false);  // absent when the cabin is built
    plane = std::make_unique<Airplane>(AircraftModelType::AirbusA320);
    SeatRef a01 = Seat(1, 'A');
    ASSERT_TRUE(a01);
    EXPECT_FALSE(a01->gameObject);
    EXPECT_EQ(plane->GetSeatNumber(), 174);  // still counted and reservable
    // The search starts exactly where A01 stood, yet skips that seat because it has no object to
    // measure to. Row 1 has no B, so C is next.
    EXPECT_EQ(plane->GetSeatClosestToPosition(a1), Seat(1, 'C'));
    EXPECT_EQ(plane->GetSeatOnAisleNearPositionAndOnSide(a1, "Left", P::Center), Seat(1, 'C'));
}

TEST(AirplaneTest, AMissingOrBadDefinitionLeavesAnEmptyCabinThatAnswersNothing) {
    TempAssets assets;
    // Writes a minimal definition in which just the row range varies, with a single seat A per
    // row. AirbusA320 gets no file, which makes it the missing-definition case.
    auto definition = [&](const char* model, const char* fromRow, const char* toRow) {
        assets.Write(std::string("XML/AircraftDefinitions/") + model + ".xml",
                     std::string(R"(<AircraftDefinition xmlns="http://schemas.cabindrill.example/AircraftDefinition.xsd">
  <CabinLength>15</CabinLength><CabinWidth>2</CabinWidth><CabinHeight>2</CabinHeight>
  <MainGearHeight>1</MainGearHeight><MainGearDistanceFromFront>10</MainGearDistanceFromFront>
  <SeatRowSets><SeatRowSet><FromRow>)") + fromRow + "</FromRow><ToRow>" + toRow + R"(</ToRow><SeatClass>Economy</SeatClass>
    <SeatRowConfiguration><LeftSeatBlock><SeatIdentifiers><SeatColumn>A</SeatColumn></SeatIdentifiers></LeftSeatBlock></SeatRowConfiguration>
  </SeatRowSet></SeatRowSets></AircraftDefinition>)");
    };
    // The range runs backwards, from 9 to 2, and is expected to be reported rather than read as an
    // empty set of rows.
    definition("EmbraerERJ145", "9", "2");
    // Near the int limit the row loop never ended.
    definition("Boeing777300ER", "1", "2147483647");
    struct Case {
        AircraftModelType model;
        const char* logged;
    } cases[] = {
        {AircraftModelType::AirbusA320, "Missing aircraft definition for: AirbusA320"},
        {AircraftModelType::EmbraerERJ145, "XML/AircraftDefinitions/EmbraerERJ145"},
        {AircraftModelType::Boeing777300ER,
         "XML/AircraftDefinitions/Boeing777300ER: /AircraftDefinition/SeatRowSets/SeatRowSet[1]/ToRow: is outside "
         "0..999 (2147483647)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        World world;
        LogCapture log;
        Airplane plane(c.model);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(plane.seatRows.empty());
        EXPECT_TRUE(plane.leftAisleFree.empty());
        // The definition pointer is set even after a failure, so code that reads through it needs
        // no null check.
        ASSERT_TRUE(plane.aircraftDefinitionType);
        EXPECT_EQ(plane.FindSeat(1, SeatColumnType::A), nullptr);
        EXPECT_EQ(plane.FindSeatRow(1), nullptr);
        EXPECT_EQ(plane.FindSeatRowIndex(1), -1);
        EXPECT_EQ(plane.GetSeatClosestToPosition({}), nullptr);
        EXPECT_TRUE(plane.GetAllSeats().empty());
        EXPECT_EQ(plane.GetSeatNumber(), 0);
        EXPECT_EQ(plane.GetMandatoryFlightAssistantNumber(), 0);
        EXPECT_EQ(plane.FindClosestUsableExit({}, {}), "");
        // With no exits the distance is the largest float, so it loses to any ordinary distance it
        // is compared with.
        EXPECT_EQ(plane.DistanceFromClosestExit({}), std::numeric_limits<float>::max());
        EXPECT_TRUE(plane.GetDoorsOnWing(SideType::Left).empty());
    }
}

// The definition is available but no scene is loaded. Seats come from the definition and are still
// counted, while exits and seat positions need scene objects: the exit map stays empty and a
// search by position finds nothing.
TEST(AirplaneTest, WithoutItsSceneTheCabinKeepsItsSeatsAndNamesTheMissingExits) {
    World world;
    LogCapture log;
    Airplane plane(AircraftModelType::EmbraerERJ145);
    EXPECT_EQ(plane.GetSeatNumber(), 50);
    EXPECT_FALSE(plane.FindSeat(10, SeatColumnType::B)->gameObject);
    EXPECT_TRUE(plane.exitPositions.empty());
    EXPECT_EQ(plane.FindClosestUsableExit({}, {}), "");
    EXPECT_EQ(plane.GetSeatClosestToPosition({}), nullptr);
    for (const char* exit : {"'1L'", "'1R'", "'LeftOverwing1'", "'RightOverwing1'"}) EXPECT_TRUE(log.Contains(exit)) << exit;
}

TEST(AirplaneTest, RowsAreFoundByNumberHoweverTheRowsWereLastChanged) {
    // The first row of a number, or none, after every kind of change to the rows: the
    // lookup keeps an index by number that must never answer for rows that are gone.
    World world;
    Airplane plane(AircraftModelType::EmbraerERJ145);
    // This jet numbers its rows from 1 without gaps, so row 10 has index 9. The lookup also runs
    // once on the original rows before they are replaced.
    ASSERT_EQ(plane.FindSeatRowIndex(10), 9);
    auto rows = [](std::initializer_list<int> numbers) {
        std::vector<SeatRow> out;
        // emplace_back returns a reference to the new row, so its number can be set in the same
        // expression.
        for (int n : numbers) out.emplace_back().rowNumber = n;
        return out;
    };
    struct Case {
        const char* change;
        std::function<void(std::vector<SeatRow>&)> apply;
        // Pairs a row number with the index expected for it; -1 means no such row.
        std::vector<std::pair<int, int>> numberToIndex;
    } cases[] = {
        {"same count, other numbers", [&](auto& r) { r = rows({7, 3, 5}); }, {{3, 1}, {5, 2}, {7, 0}, {4, -1}}},
        {"renumbered in place", [](auto& r) { r[0].rowNumber = 4; }, {{4, 0}, {7, -1}, {3, 1}}},
        {"a number twice", [](auto& r) { r[2].rowNumber = 3; }, {{3, 1}, {5, -1}}},
        {"numbers far apart", [&](auto& r) { r = rows({std::numeric_limits<int>::min(), 2, std::numeric_limits<int>::max()}); },
         {{std::numeric_limits<int>::max(), 2}, {2, 1}, {std::numeric_limits<int>::min(), 0}, {0, -1}}},
        {"none", [](auto& r) { r.clear(); }, {{2, -1}}},
    };
    // Looks up 3 at index 2 first, so the first case can show a stale answer: it keeps three rows
    // but moves number 3 to index 1.
    plane.seatRows = rows({1, 2, 3});
    EXPECT_EQ(plane.FindSeatRowIndex(3), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Changes accumulate, as the cases work on the rows left by the one before: 7, 3, 5
        // becomes 4, 3, 5 and then 4, 3, 3, where 3 must give the first match, index 1. The case
        // with the smallest and largest int spans more than an int can hold, so a lookup must not
        // compute that span in int or allocate by it.
        c.apply(plane.seatRows);
        for (auto [number, index] : c.numberToIndex) {
            EXPECT_EQ(plane.FindSeatRowIndex(number), index) << "row " << number;
            // Compares addresses, so the answer must be the element in the live vector, not a copy
            // or a row from before the change.
            EXPECT_EQ(plane.FindSeatRow(number), index < 0 ? nullptr : &plane.seatRows[std::size_t(index)]);
        }
    }
}

// The row is padded to two digits, so 7 becomes 07 and 12 stays as it is. Setting a prefix drops
// the column letter altogether: C07 turns into Crew07.
TEST(AirplaneTest, PlaceholderNamesUseThePrefixInPlaceOfTheColumn) {
    Schemas::SeatIdentifiersType seat;
    seat.SeatColumn = SeatColumnType::C;
    EXPECT_EQ(Airplane::PlaceholderName(seat, 7), "C07");
    EXPECT_EQ(Airplane::PlaceholderName(seat, 12), "C12");
    seat.PlaceHolderPrefix = "Crew";
    EXPECT_EQ(Airplane::PlaceholderName(seat, 7), "Crew07");
    seat.PlaceHolderPrefix = "";
    EXPECT_EQ(Airplane::PlaceholderName(seat, 7), "07");
}

}  // namespace
