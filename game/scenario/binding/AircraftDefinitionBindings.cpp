/*
 * Tells the binding registry how an aircraft definition maps to XML: every element name is tied to
 * a field, together with its presence and, for some, a rule on its value. Relations between
 * several members, which a rule on a single value cannot see, are separate functions attached with
 * Check. These report through the Context, naming the member at fault by a path relative to the
 * object being checked.
 */
#include <set>

#include "game/scenario/AircraftDefinitionType.h"
#include "game/scenario/binding/BindingRules.h"
#include "game/scenario/binding/ObjectBinding.h"

namespace Schemas::binding {
namespace {

// Equal bounds are allowed and mean a single row. FromRow 10 with ToRow 7 fails at ToRow with "is
// below FromRow (7 < 10)".
void RowsAscend(const SeatRowSetType& set, Context& cx) {
    if (set.ToRow < set.FromRow)
        cx.FailAt("ToRow", "is below FromRow (" + std::to_string(set.ToRow) + " < " + std::to_string(set.FromRow) + ")");
}

// An exit is found by its name, floor-level and overwing alike.
void ExitNamesUnique(const AircraftDefinitionType& a, Context& cx) {
    std::set<std::string> names;
    // Returns false on a duplicate, because FailAt does, and the loops then stop. An absent name
    // counts as fine here; the presence rule of the member deals with it.
    auto add = [&](const OptionalString& name, const std::string& path) {
        if (name && !names.insert(*name).second)
            return cx.FailAt(path, "exit name \"" + *name + "\" is used twice");
        return true;
    };
    // Positions in the path count from one, so index 0 is reported as FloorLevelExit[1]. The path
    // strings repeat element names registered below and must be changed along with them.
    if (a.FloorLevelExits)
        for (std::size_t i = 0; i < a.FloorLevelExits->size(); ++i)
            if (const auto& exit = (*a.FloorLevelExits)[i];
                exit && !add(exit->Name, "FloorLevelExits/FloorLevelExit[" + std::to_string(i + 1) + "]/Name"))
                return;
    // Continues with the same set, so an overwing door called "L1" clashes with a floor-level exit
    // "L1". Slide names are not compared.
    if (a.OverwingExits)
        for (std::size_t i = 0; i < a.OverwingExits->size(); ++i)
            if (const auto& exit = (*a.OverwingExits)[i];
                exit && !add(exit->DoorName, "OverwingExits/OverwingExit[" + std::to_string(i + 1) + "]/DoorName"))
                return;
}

}  // namespace

void RegisterAircraftDefinitionBindings(Registry& r) {
    constexpr auto doc = SchemaDocument::AircraftDefinition;
    using P = Presence;

    r.Add<SeatIdentifiersType>(doc, "SeatIdentifiersType")
        .Member("SeatColumn", &SeatIdentifiersType::SeatColumn, P::Plain)
        .Member("PlaceHolderPrefix", &SeatIdentifiersType::PlaceHolderPrefix, P::Optional);
    // Wrapped takes the enclosing element first and the repeated item second. Each block is
    // optional, so a row without central seats can leave that one out.
    r.Add<SeatRowConfigurationType>(doc, "SeatRowConfigurationType")
        .Wrapped("LeftSeatBlock", "SeatIdentifiers", &SeatRowConfigurationType::LeftSeatBlock, P::Optional)
        .Wrapped("CentralSeatBlock", "SeatIdentifiers", &SeatRowConfigurationType::CentralSeatBlock, P::Optional)
        .Wrapped("RightSeatBlock", "SeatIdentifiers", &SeatRowConfigurationType::RightSeatBlock, P::Optional);
    // RowNumber looks at each bound alone; RowsAscend then compares the two.
    r.Add<SeatRowSetType>(doc, "SeatRowSetType")
        .Member("FromRow", &SeatRowSetType::FromRow, P::Plain, RowNumber)
        .Member("ToRow", &SeatRowSetType::ToRow, P::Plain, RowNumber)
        .Member("SeatClass", &SeatRowSetType::SeatClass, P::Plain)
        .Member("SeatRowConfiguration", &SeatRowSetType::SeatRowConfiguration, P::Required)
        .Check(RowsAscend);
    r.Add<FloorLevelExitType>(doc, "FloorLevelExitType")
        .Member("Name", &FloorLevelExitType::Name, P::Required)
        .Member("Side", &FloorLevelExitType::Side, P::Plain)
        .Member("IsOnWings", &FloorLevelExitType::IsOnWings, P::Plain)
        .Member("HasMandatoryFlightAssistant", &FloorLevelExitType::HasMandatoryFlightAssistant, P::Plain);
    // The identifying name is DoorName here and Name on floor-level exits, which is why
    // ExitNamesUnique needs two loops.
    r.Add<OverwingExitType>(doc, "OverwingExitType")
        .Member("DoorName", &OverwingExitType::DoorName, P::Required)
        .Member("SlideName", &OverwingExitType::SlideName, P::Optional)
        .Member("Row", &OverwingExitType::Row, P::Plain, RowNumber)
        .Member("Side", &OverwingExitType::Side, P::Plain);

    // The name check hangs on the root because only the root sees both exit lists. Either list may
    // be absent, so the check tests them before walking.
    r.Add<AircraftDefinitionType>(doc, "AircraftDefinitionType")
        .Member("Name", &AircraftDefinitionType::Name, P::Optional)
        .Member("CabinLength", &AircraftDefinitionType::CabinLength, P::Plain, NonNegative)
        .Member("CabinWidth", &AircraftDefinitionType::CabinWidth, P::Plain, NonNegative)
        .Member("CabinHeight", &AircraftDefinitionType::CabinHeight, P::Plain, NonNegative)
        .Member("MainGearHeight", &AircraftDefinitionType::MainGearHeight, P::Plain, NonNegative)
        .Member("MainGearDistanceFromFront", &AircraftDefinitionType::MainGearDistanceFromFront, P::Plain,
                NonNegative)
        .Wrapped("SeatRowSets", "SeatRowSet", &AircraftDefinitionType::SeatRowSets, P::Required)
        .Wrapped("FloorLevelExits", "FloorLevelExit", &AircraftDefinitionType::FloorLevelExits, P::Optional)
        .Wrapped("OverwingExits", "OverwingExit", &AircraftDefinitionType::OverwingExits, P::Optional)
        .Check(ExitNamesUnique);
}

}  // namespace Schemas::binding
