/*
 * Ties each enumeration of the scenario documents to a compile-time table of names and converts
 * between values and strings. The numeric value of an enumerator is its index in the table, so the
 * lookups from a value index directly and the lookups from a string scan the table and cast the
 * index back. This holds only while enumerators are numbered from zero without gaps and each table
 * lists its entries in the same order as its enum. Reordering one without the other swaps names
 * silently, since both still compile.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

// The enumerations of the scenario documents. Each value has its identifier (used as a
// resource, scene and object name: "XML/AircraftDefinitions/" + Identifier(model)) and
// its document text ("Airbus A320"), matched exactly when read.
namespace Schemas {

// One table row. The views point at string literals in the tables below, so what the lookups
// return stays valid for the whole run.
struct EnumEntry {
    std::string_view identifier;
    std::string_view text;
};

// Has no general definition, so only enums with a specialisation have entries.
template <class E>
struct EnumTexts;  // specialised below: static constexpr std::array<EnumEntry, N> entries

// For a type without a table the expression is ill-formed, which makes the concept false and
// removes the lookups from overload resolution instead of failing inside them. The specialisation
// must come before the first use with that enum.
template <class E>
concept SchemaEnum = requires { EnumTexts<E>::entries; };

// Identifier(AircraftModelType::Boeing777300ER) has index 1 and gives "Boeing777300ER". A value
// outside the table gives an empty view.
template <SchemaEnum E>
constexpr std::string_view Identifier(E value) {
    // A negative value becomes a huge unsigned one, so the single upper-bound test below covers
    // both ends.
    auto i = static_cast<std::size_t>(value);
    return i < EnumTexts<E>::entries.size() ? EnumTexts<E>::entries[i].identifier : std::string_view();
}

// Works like Identifier on the other column: index 1 of AircraftModelType gives "Boeing
// 777-300ER".
template <SchemaEnum E>
constexpr std::string_view DocumentText(E value) {
    auto i = static_cast<std::size_t>(value);
    return i < EnumTexts<E>::entries.size() ? EnumTexts<E>::entries[i].text : std::string_view();
}

// The inverse of DocumentText. "Boeing 777-300ER" matches at index 1 and gives Boeing777300ER,
// while "boeing 777-300ER" gives nullopt because case and spacing count.
template <SchemaEnum E>
constexpr std::optional<E> FromDocumentText(std::string_view text) {
    for (std::size_t i = 0; i < EnumTexts<E>::entries.size(); ++i)
        if (EnumTexts<E>::entries[i].text == text) return static_cast<E>(i);
    // Empty text ends up here too, as no table has an empty entry.
    return std::nullopt;
}

// The inverse of Identifier. It accepts "AirbusA320" but not "Airbus A320", so the two string
// forms must not be mixed up by the caller.
template <SchemaEnum E>
constexpr std::optional<E> FromIdentifier(std::string_view identifier) {
    for (std::size_t i = 0; i < EnumTexts<E>::entries.size(); ++i)
        if (EnumTexts<E>::entries[i].identifier == identifier) return static_cast<E>(i);
    return std::nullopt;
}

// An entry whose document text is its identifier.
constexpr EnumEntry Same(std::string_view identifier) { return {identifier, identifier}; }

// The commas inside a braced EnumEntry split it into several macro arguments, and __VA_ARGS__ puts
// them back together unchanged. The array length is deduced from the entries and not compared with
// the enum, so a new enumerator needs its entry added at the same position; one left without an
// entry at the end would yield empty names.
#define CABINDRILL_SCHEMA_ENUM(E, ...)                                             \
    template <>                                                                    \
    struct EnumTexts<E> {                                                          \
        static constexpr std::array entries{__VA_ARGS__};                          \
    }

// --- EmergencyScenario

enum class AircraftModelType { AirbusA320, Boeing777300ER, EmbraerERJ145 };
CABINDRILL_SCHEMA_ENUM(AircraftModelType, EnumEntry{"AirbusA320", "Airbus A320"},
                       EnumEntry{"Boeing777300ER", "Boeing 777-300ER"}, EnumEntry{"EmbraerERJ145", "Embraer ERJ-145"});

enum class PostImpactRotationType { Pitch0Roll0, Pitch4Roll0, Pitch358Roll0 };
// The spaces and the hyphen are part of the document text: "Pitch 4 - Roll 0" is found at index 1,
// "Pitch 4 Roll 0" is not found.
CABINDRILL_SCHEMA_ENUM(PostImpactRotationType, EnumEntry{"Pitch0Roll0", "Pitch 0 - Roll 0"},
                       EnumEntry{"Pitch4Roll0", "Pitch 4 - Roll 0"}, EnumEntry{"Pitch358Roll0", "Pitch 358 - Roll 0"});

enum class FlightPhaseType {
    Standing, Towing, Taxi, Takeoff, InitialClimb, EnRoute, Maneuvering, Approach, Landing,
    EmergencyDescent, UncontrolledDescent, PostImpact, Unknown
};
// Only the phases whose text has a space or hyphen need two strings. PostImpact, for example, is
// index 11 and is written "Post-Impact" in a document.
CABINDRILL_SCHEMA_ENUM(FlightPhaseType, Same("Standing"), Same("Towing"), Same("Taxi"), Same("Takeoff"),
                       EnumEntry{"InitialClimb", "Initial Climb"}, EnumEntry{"EnRoute", "En Route"},
                       Same("Maneuvering"), Same("Approach"), Same("Landing"),
                       EnumEntry{"EmergencyDescent", "Emergency Descent"},
                       EnumEntry{"UncontrolledDescent", "Uncontrolled Descent"},
                       EnumEntry{"PostImpact", "Post-Impact"}, Same("Unknown"));

// None is the last value here (8), unlike the weather intensities below where it is 0; a
// zero-initialised place is AirportGates.
enum class PlaceType {
    AirportGates, AirportTaxiway, AirportRunway, AirportUnderrunArea, AirportOverrunArea, WildField, River, Ocean, None
};
CABINDRILL_SCHEMA_ENUM(PlaceType, EnumEntry{"AirportGates", "Airport Gates"},
                       EnumEntry{"AirportTaxiway", "Airport Taxiway"}, EnumEntry{"AirportRunway", "Airport Runway"},
                       EnumEntry{"AirportUnderrunArea", "Airport Underrun Area"},
                       EnumEntry{"AirportOverrunArea", "Airport Overrun Area"},
                       EnumEntry{"WildField", "Wild Field"}, Same("River"), Same("Ocean"), Same("None"));

// Any is a value with its own text, not the absence of one. It is index 2 here and in the two
// enums that follow.
enum class QualityType { High, Low, Any };
CABINDRILL_SCHEMA_ENUM(QualityType, Same("High"), Same("Low"), Same("Any"));

enum class GenderType { Female, Male, Any };
CABINDRILL_SCHEMA_ENUM(GenderType, Same("Female"), Same("Male"), Same("Any"));

enum class AgeRangeType { Child, Adult, Any };
CABINDRILL_SCHEMA_ENUM(AgeRangeType, Same("Child"), Same("Adult"), Same("Any"));

// NoError comes last (11), so a zero-initialised value means NoFasten, not "no error".
enum class ErrorType {
    NoFasten, NoBrace, NoTakeLifeVest, InflateLifeVestOnSeat, InflateLifeVestAfterAisle, TakeLuggage,
    NonClosestExit, IgnoreSmoke, IgnoreFlames, NoInflateLifeVest, JumpFromWing, NoError
};
CABINDRILL_SCHEMA_ENUM(ErrorType, Same("NoFasten"), Same("NoBrace"), Same("NoTakeLifeVest"),
                       Same("InflateLifeVestOnSeat"), Same("InflateLifeVestAfterAisle"), Same("TakeLuggage"),
                       Same("NonClosestExit"), Same("IgnoreSmoke"), Same("IgnoreFlames"), Same("NoInflateLifeVest"),
                       Same("JumpFromWing"), Same("NoError"));

// Written with a lower-case "engine" in both forms, and as two words in the text.
// BrimlowAircraftComponentType spells the same parts "LeftEngine" and "RightEngine", so the
// strings of the two enums are not interchangeable.
enum class StructuralComponentType { Leftengine, Rightengine };
CABINDRILL_SCHEMA_ENUM(StructuralComponentType, EnumEntry{"Leftengine", "Left engine"},
                       EnumEntry{"Rightengine", "Right engine"});

enum class DamageType { PartiallyDestroyed, Destroyed, Lost };
CABINDRILL_SCHEMA_ENUM(DamageType, EnumEntry{"PartiallyDestroyed", "Partially Destroyed"}, Same("Destroyed"),
                       Same("Lost"));

enum class SmokeKindType { Internal, External };
CABINDRILL_SCHEMA_ENUM(SmokeKindType, Same("Internal"), Same("External"));

enum class WaterKindType { Point, Linear, Bubbling, Flow, AircraftSplash };
CABINDRILL_SCHEMA_ENUM(WaterKindType, Same("Point"), Same("Linear"), Same("Bubbling"), Same("Flow"),
                       Same("AircraftSplash"));

enum class ObstacleKindType { Luggage, SeatBack, SeatCushion };
CABINDRILL_SCHEMA_ENUM(ObstacleKindType, Same("Luggage"), EnumEntry{"SeatBack", "Seat Back"},
                       EnumEntry{"SeatCushion", "Seat Cushion"});

enum class CloudCoverageType { Clear, Scattered, Overcast };
CABINDRILL_SCHEMA_ENUM(CloudCoverageType, Same("Clear"), Same("Scattered"), Same("Overcast"));

// The values rise with strength from None at 0 to Violent at 4.
enum class RainIntensityType { None, Light, Moderate, Heavy, Violent };
CABINDRILL_SCHEMA_ENUM(RainIntensityType, Same("None"), Same("Light"), Same("Moderate"), Same("Heavy"),
                       Same("Violent"));

// Stops at Heavy, so the text "Violent", valid for rain and lightning, gives nullopt here.
enum class SnowIntensityType { None, Light, Moderate, Heavy };
CABINDRILL_SCHEMA_ENUM(SnowIntensityType, Same("None"), Same("Light"), Same("Moderate"), Same("Heavy"));

enum class LightningIntensityType { None, Light, Moderate, Heavy, Violent };
CABINDRILL_SCHEMA_ENUM(LightningIntensityType, Same("None"), Same("Light"), Same("Moderate"), Same("Heavy"),
                       Same("Violent"));

// --- AircraftDefinition

enum class SideType { Left, Central, Right };
CABINDRILL_SCHEMA_ENUM(SideType, Same("Left"), Same("Central"), Same("Right"));

enum class SeatClassType { Economy, First };
CABINDRILL_SCHEMA_ENUM(SeatClassType, Same("Economy"), Same("First"));

// All letters from A to M without a gap, including I, so a column's value is its distance from A:
// C is 2 and M is 12.
enum class SeatColumnType { A, B, C, D, E, F, G, H, I, J, K, L, M };
CABINDRILL_SCHEMA_ENUM(SeatColumnType, Same("A"), Same("B"), Same("C"), Same("D"), Same("E"), Same("F"), Same("G"),
                       Same("H"), Same("I"), Same("J"), Same("K"), Same("L"), Same("M"));

// --- PersonBehavior

enum class HealthConditionType { Healthy, Dead };
CABINDRILL_SCHEMA_ENUM(HealthConditionType, Same("Healthy"), Same("Dead"));

// The 31 conditions run from AlwaysTrue at 0 to SlideIsDeployed at 30. Name and text are the same
// for each, so a slip in the order of the table shows only as one condition being read as another.
enum class AtomicBooleanConditionNameType {
    AlwaysTrue, EvacuationIsOnWater, ExitIsForward, ExitIsOnLeft, ExitIsOnRight, ExitIsOnWings, DoorIsFloorLevel,
    DoorIsOpen, DoorIsOpenable, DoorIsOpening, DoorHasSlide, PersonHasLifeVest, PersonHasInflatedLifeVest,
    PersonHasLuggage, PersonHasOxygenMask, PersonIsBracing, PersonHasExited, PersonIsFacedTowardsFront,
    PersonIsOnCentralSeats, PersonIsOnCentralSeatsCloserToLeft, PersonIsOnCentralSeatsCloserToRight,
    PersonIsOnLeftSeats, PersonIsOnRightSeats, PersonIsOnSeatBlock, PersonSeated, SeatBeltFastened,
    SeatIsOnTargetOverwingBlock, SeatOnLeftExists, SeatOnRightExists, SeatTowardsTargetExists, SlideIsDeployed
};
CABINDRILL_SCHEMA_ENUM(AtomicBooleanConditionNameType, Same("AlwaysTrue"), Same("EvacuationIsOnWater"),
                       Same("ExitIsForward"), Same("ExitIsOnLeft"), Same("ExitIsOnRight"), Same("ExitIsOnWings"),
                       Same("DoorIsFloorLevel"), Same("DoorIsOpen"), Same("DoorIsOpenable"), Same("DoorIsOpening"),
                       Same("DoorHasSlide"), Same("PersonHasLifeVest"), Same("PersonHasInflatedLifeVest"),
                       Same("PersonHasLuggage"), Same("PersonHasOxygenMask"), Same("PersonIsBracing"),
                       Same("PersonHasExited"), Same("PersonIsFacedTowardsFront"), Same("PersonIsOnCentralSeats"),
                       Same("PersonIsOnCentralSeatsCloserToLeft"), Same("PersonIsOnCentralSeatsCloserToRight"),
                       Same("PersonIsOnLeftSeats"), Same("PersonIsOnRightSeats"), Same("PersonIsOnSeatBlock"),
                       Same("PersonSeated"), Same("SeatBeltFastened"), Same("SeatIsOnTargetOverwingBlock"),
                       Same("SeatOnLeftExists"), Same("SeatOnRightExists"), Same("SeatTowardsTargetExists"),
                       Same("SlideIsDeployed"));

// --- BrimlowScenario

enum class BrimlowAircraftComponentType { Head, Tail, LeftWing, RightWing, LeftEngine, RightEngine };
// These texts have no spaces: "LeftWing" is read, "Left Wing" is not.
CABINDRILL_SCHEMA_ENUM(BrimlowAircraftComponentType, Same("Head"), Same("Tail"), Same("LeftWing"), Same("RightWing"),
                       Same("LeftEngine"), Same("RightEngine"));

#undef CABINDRILL_SCHEMA_ENUM

}  // namespace Schemas
