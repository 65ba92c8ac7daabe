/*
 * Turns the text of an aircraft definition into typed data and spares callers from testing its
 * optional parts for absence. Read comes first; the accessors then take the definition it returned
 * and hand out references into it, or to shared empty objects where a list, configuration or name
 * is missing. A reference into the definition is good only while that definition lives.
 */
#include "game/cabin/CabinDefinition.h"

#include "game/scenario/ScenarioDocuments.h"

namespace {
template <class T>
const std::vector<T>& OrEmpty(const std::optional<std::vector<T>>& list) {
    // Static because a reference to it is returned: a plain local would be gone before the caller
    // looked at it.
    static const std::vector<T> none;
    return list ? *list : none;
}
const std::string kNoName;
}  // namespace

const char* CabinDefinition::ModelIdentifier(Schemas::AircraftModelType model) {
    switch (model) {
        case Schemas::AircraftModelType::AirbusA320: return "AirbusA320";
        case Schemas::AircraftModelType::Boeing777300ER: return "Boeing777300ER";
        case Schemas::AircraftModelType::EmbraerERJ145: return "EmbraerERJ145";
    }
    return "";
}

std::string CabinDefinition::ColumnLetter(Schemas::SeatColumnType column) {
    // Counts on from 'A' by the enumerator's value, so 0 gives "A" and 2 gives "C".
    return std::string(1, char('A' + int(column)));
}

Schemas::Ptr<CabinDefinition::Definition> CabinDefinition::Read(const std::string& text, const std::string& source,
                                                                 std::string& error) {
    auto result = Schemas::ReadDocument<Definition>(text, source);
    if (!result) {
        // The message is written only on failure; after a success the caller's string is as it
        // was.
        error = result.error();
        return nullptr;
    }
    return std::move(result).value();
}

const CabinDefinition::RowSets& CabinDefinition::SeatRowSets(const Definition& d) { return OrEmpty(d.SeatRowSets); }

const CabinDefinition::SeatIds& CabinDefinition::Block(const Schemas::SeatRowSetType& set, Schemas::SideType side) {
    static const SeatIds none;
    const auto& c = set.SeatRowConfiguration;
    if (!c) return none;
    switch (side) {
        case Schemas::SideType::Left: return OrEmpty(c->LeftSeatBlock);
        case Schemas::SideType::Central: return OrEmpty(c->CentralSeatBlock);
        // Every side other than Left and Central reads the right block.
        default: return OrEmpty(c->RightSeatBlock);
    }
}

const CabinDefinition::FloorLevelExitList& CabinDefinition::FloorLevelExits(const Definition& d) {
    return OrEmpty(d.FloorLevelExits);
}

const CabinDefinition::OverwingExitList& CabinDefinition::OverwingExits(const Definition& d) {
    return OrEmpty(d.OverwingExits);
}

const std::string* CabinDefinition::Prefix(const Schemas::SeatIdentifiersType& seat) {
    return seat.PlaceHolderPrefix ? &*seat.PlaceHolderPrefix : nullptr;
}

const std::string& CabinDefinition::NameOf(const Schemas::FloorLevelExitType& e) { return e.Name ? *e.Name : kNoName; }
const std::string& CabinDefinition::NameOf(const Schemas::OverwingExitType& e) {
    return e.DoorName ? *e.DoorName : kNoName;
}
