/*
 * Loads the shipped aircraft definitions and checks each against two independent sources: the
 * figures written in the document's own comment and the table of expected exits and seat ranges
 * below. The raw text is searched for the stated figures, while the parsed document is counted
 * into the same structure, so the two can be compared directly. Exit names, sides, rows and slides
 * are then checked one by one, and a last test covers a missing resource.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/core/Resources.h"
#include "game/scenario/ScenarioDocuments.h"

using namespace Schemas;

namespace {

// The defaulted comparison covers all four counts, and the stream operator below lets a failed
// check print them in words rather than as bytes.
struct Figures {
    int rows = 0, seats = 0, floorExits = 0, overwingExits = 0;
    bool operator==(const Figures&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Figures& f) {
    return os << f.rows << " rows, " << f.seats << " seats, " << f.floorExits << " floor-level exits, "
              << f.overwingExits << " overwing exits";
}

// What the document's comment says of itself.
Figures Stated(const std::string& text) {
    // The wording must match the pattern exactly. Without a match all figures come back as zero,
    // which then differs from any cabin that has rows.
    std::smatch m;
    static const std::regex kFigures(R"(Figures: (\d+) rows, (\d+) seats, (\d+) floor-level exits, (\d+) overwing exits)");
    if (!std::regex_search(text, m, kFigures)) return {};
    return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

// What the cabin model will build from it.
Figures Built(const AircraftDefinitionType& a) {
    Figures f;
    auto size = [](const auto& block) { return block ? int(block->size()) : 0; };
    for (const auto& set : *a.SeatRowSets) {
        // Both ends of the range count. Rows 3 to 12 with three seats left, three right and no
        // central block give 10 rows and 60 seats.
        int rows = set->ToRow - set->FromRow + 1;
        const auto& c = *set->SeatRowConfiguration;
        f.rows += rows;
        f.seats += rows * (size(c.LeftSeatBlock) + size(c.CentralSeatBlock) + size(c.RightSeatBlock));
    }
    f.floorExits = size(a.FloorLevelExits);
    f.overwingExits = size(a.OverwingExits);
    return f;
}

// Absent exits give an empty set. Being a set, it would merge two exits of the same name; the
// count in Figures still tells them apart.
std::set<std::string> FloorExitNames(const AircraftDefinitionType& a, bool crewedOnly = false) {
    std::set<std::string> names;
    if (a.FloorLevelExits)
        for (const auto& e : *a.FloorLevelExits)
            if (!crewedOnly || e->HasMandatoryFlightAssistant) names.insert(*e->Name);
    return names;
}

struct Model {
    AircraftModelType model;
    // Both limits are inclusive.
    int minSeats, maxSeats;
    std::set<std::string> floorExits, crewedExits, overwingExits;
    bool wingSlides;  // the overwing exits lead to slides, not only to jump places
};

// The three cabins differ where the rules do: overwing exits with slides, no overwing exits at
// all, and overwing exits without slides. Only the last has a floor exit, 1R, without a mandatory
// flight assistant.
const Model kModels[] = {
    {AircraftModelType::AirbusA320, 174, 180, {"1L", "1R", "2L", "2R"}, {"1L", "1R", "2L", "2R"},
     {"LeftOverwing1", "LeftOverwing2", "RightOverwing1", "RightOverwing2"}, true},
    {AircraftModelType::Boeing777300ER, 350, 400,
     {"1L", "2L", "3L", "4L", "5L", "1R", "2R", "3R", "4R", "5R"},
     {"1L", "2L", "3L", "4L", "5L", "1R", "2R", "3R", "4R", "5R"}, {}, false},
    {AircraftModelType::EmbraerERJ145, 48, 52, {"1L", "1R"}, {"1L"}, {"LeftOverwing1", "RightOverwing1"}, false},
};

}  // namespace

TEST(AircraftDefinitions, ShippedCabinsMatchTheirFigures) {
    for (const Model& m : kModels) {
        std::string path = "XML/AircraftDefinitions/" + std::string(Identifier(m.model));
        SCOPED_TRACE(path);
        auto text = engine::Resources::LoadText(path);
        // A failed ASSERT leaves the whole test, so later models are not checked after a document
        // that cannot be read.
        ASSERT_TRUE(text.has_value());
        auto read = LoadDocument<AircraftDefinitionType>(path);
        ASSERT_TRUE(read.ok()) << read.error();
        const AircraftDefinitionType& a = *read.value();

        Figures built = Built(a);
        EXPECT_EQ(built, Stated(*text));
        EXPECT_GE(built.seats, m.minSeats);
        EXPECT_LE(built.seats, m.maxSeats);
        EXPECT_EQ(FloorExitNames(a), m.floorExits);
        EXPECT_EQ(FloorExitNames(a, true), m.crewedExits);

        // Stays empty when the document has no overwing exits, which is what the Boeing entry
        // expects.
        std::set<std::string> overwing;
        if (a.OverwingExits)
            for (const auto& e : *a.OverwingExits) {
                // For example, LeftOverwing1 and LeftOverwing2 both give LeftOverwingSlide, so the
                // two exits of one wing share a slide.
                overwing.insert(*e->DoorName);
                // The slide object of an overwing exit is named after the exit, less its number;
                // a mission deploys what is named, so a wing without slides names none.
                if (m.wingSlides) EXPECT_EQ(e->SlideName, e->DoorName->substr(0, e->DoorName->size() - 1) + "Slide");
                else EXPECT_FALSE(e->SlideName) << *e->DoorName;
                EXPECT_EQ(e->Side, e->DoorName->starts_with("Left") ? SideType::Left : SideType::Right);
                bool besideARow = false;
                // The exit's row must fall inside at least one set of seat rows, ends included; a
                // row in a gap between sets fails.
                for (const auto& set : *a.SeatRowSets) besideARow |= set->FromRow <= e->Row && e->Row <= set->ToRow;
                EXPECT_TRUE(besideARow) << *e->DoorName;
            }
        EXPECT_EQ(overwing, m.overwingExits);
        for (const auto& e : *a.FloorLevelExits)
            EXPECT_EQ(e->Side, e->Name->back() == 'L' ? SideType::Left : SideType::Right) << *e->Name;
        EXPECT_GT(a.CabinLength, a.MainGearDistanceFromFront);
        EXPECT_GT(a.CabinWidth, 0);
    }
}

TEST(AircraftDefinitions, MissingResourceIsNamed) {
    auto read = LoadDocument<AircraftDefinitionType>("XML/AircraftDefinitions/Concorde");
    ASSERT_FALSE(read.ok());
    // The error begins with the path that was asked for, then gives the reason.
    EXPECT_EQ(read.error(), "XML/AircraftDefinitions/Concorde: no such resource");
}
