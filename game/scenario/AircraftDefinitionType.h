#pragma once
#include "game/scenario/SchemaEnumerations.h"
#include "game/scenario/SchemaTypes.h"

// The "AircraftDefinition" document: one cabin's dimensions, seat rows and exits.
namespace Schemas {

struct SeatIdentifiersType {
    SeatColumnType SeatColumn = SeatColumnType::A;
    OptionalString PlaceHolderPrefix;  // replaces the column letter in the placeholder name
};

// Each block lists its seats from the aircraft's left towards its right.
struct SeatRowConfigurationType {
    OptionalList<Ptr<SeatIdentifiersType>> LeftSeatBlock;     // items "SeatIdentifiers"
    OptionalList<Ptr<SeatIdentifiersType>> CentralSeatBlock;  // items "SeatIdentifiers"
    OptionalList<Ptr<SeatIdentifiersType>> RightSeatBlock;    // items "SeatIdentifiers"
};

struct SeatRowSetType {
    // Cabins have a few dozen rows; a number far beyond that would have the cabin
    // builder make millions of rows (or, near the int limit, never finish counting).
    static constexpr int MaxRowNumber = 999;
    int FromRow = 0;
    int ToRow = 0;  // included
    SeatClassType SeatClass = SeatClassType::Economy;
    Ptr<SeatRowConfigurationType> SeatRowConfiguration;
};

struct FloorLevelExitType {
    OptionalString Name;  // also the door's scene object
    SideType Side = SideType::Left;
    bool IsOnWings = false;
    bool HasMandatoryFlightAssistant = false;
};

struct OverwingExitType {
    OptionalString DoorName;  // also the hatch's scene object
    OptionalString SlideName;
    int Row = 0;
    SideType Side = SideType::Left;
};

// Lengths in metres; the aircraft's frame has the main landing gear at its origin.
struct AircraftDefinitionType {
    OptionalString Name;
    double CabinLength = 0;
    double CabinWidth = 0;
    double CabinHeight = 0;
    double MainGearHeight = 0;
    double MainGearDistanceFromFront = 0;
    OptionalList<Ptr<SeatRowSetType>> SeatRowSets;            // items "SeatRowSet"
    OptionalList<Ptr<FloorLevelExitType>> FloorLevelExits;    // items "FloorLevelExit"
    OptionalList<Ptr<OverwingExitType>> OverwingExits;        // items "OverwingExit"
};

}  // namespace Schemas
