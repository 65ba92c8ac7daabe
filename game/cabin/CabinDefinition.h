#pragma once
// The one place where the cabin reads the aircraft definition document's types, so that
// the rest of the cabin speaks of rows, blocks and exits.
#include <string>
#include <vector>

#include "game/scenario/AircraftDefinitionType.h"

struct CabinDefinition {
    using Definition = Schemas::AircraftDefinitionType;
    using SeatIds = std::vector<Schemas::Ptr<Schemas::SeatIdentifiersType>>;
    using RowSets = std::vector<Schemas::Ptr<Schemas::SeatRowSetType>>;
    using FloorLevelExitList = std::vector<Schemas::Ptr<Schemas::FloorLevelExitType>>;
    using OverwingExitList = std::vector<Schemas::Ptr<Schemas::OverwingExitType>>;

    // "AirbusA320", "Boeing777300ER", "EmbraerERJ145": the resource and scene names.
    static const char* ModelIdentifier(Schemas::AircraftModelType model);
    static std::string ColumnLetter(Schemas::SeatColumnType column);

    // Reads and validates a definition; null with a message naming the source otherwise.
    static Schemas::Ptr<Definition> Read(const std::string& text, const std::string& source, std::string& error);

    // Absent lists read as empty ones.
    static const RowSets& SeatRowSets(const Definition& d);
    static const SeatIds& Block(const Schemas::SeatRowSetType& set, Schemas::SideType side);
    static const FloorLevelExitList& FloorLevelExits(const Definition& d);
    static const OverwingExitList& OverwingExits(const Definition& d);
    // The placeholder prefix when the document gives one (an empty one counts), else null.
    static const std::string* Prefix(const Schemas::SeatIdentifiersType& seat);
    static const std::string& NameOf(const Schemas::FloorLevelExitType& e);
    static const std::string& NameOf(const Schemas::OverwingExitType& e);
};
