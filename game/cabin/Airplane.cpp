/*
 * Turns an aircraft definition into rows of seats tied to scene objects and a list of exits, then
 * answers questions about neighbours, aisles, luggage and distances. The constructor runs Build,
 * which ends with FindExits, and then sizes the three aisle arrays to the rows, so one row index
 * serves both. Lookups by row number go through FindSeatRowIndex and its cached index. What
 * changes in play is the aisle cells: a locked cell becomes free again when its last holder
 * unlocks it.
 */
#include "game/cabin/Airplane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/common/Utils.h"

using engine::Vector3;
using Schemas::SideType;

namespace {
constexpr float kLargest = std::numeric_limits<float>::max();

// Build keeps seats that have no object in the scene; searches by position must skip them because
// they have no position.
bool HasPlaceholder(const SeatRef& s) { return s && s->gameObject; }
}  // namespace

Airplane::Airplane(Schemas::AircraftModelType model) : myModel(model) {
    std::string source = std::string("XML/AircraftDefinitions/") + CabinDefinition::ModelIdentifier(model);
    // A failed build may leave rows behind, so everything is emptied. The blank definition keeps
    // the pointer non-null for the methods that read the exits from it.
    if (!Build(source)) {
        seatRows.clear();
        exitPositions.clear();
        exits_.clear();
        aircraftDefinitionType = std::make_shared<Schemas::AircraftDefinitionType>();
    }
    aisleLockHolders_.clear();
    // One cell per row and aisle, all free. These must stay as long as seatRows, since a row index
    // is used on them without a further check.
    leftAisleFree.assign(seatRows.size(), true);
    centralAisleFree.assign(seatRows.size(), true);
    rightAisleFree.assign(seatRows.size(), true);
}

bool Airplane::Build(const std::string& source) {
    auto text = engine::Resources::LoadText(source);
    if (!text) {
        engine::Debug::LogError(std::string("Missing aircraft definition for: ") +
                                CabinDefinition::ModelIdentifier(myModel));
        return false;
    }
    std::string error;
    aircraftDefinitionType = CabinDefinition::Read(*text, source, error);
    if (!aircraftDefinitionType) {
        engine::Debug::LogError(error);
        return false;
    }
    // The reader's validation refuses these; a definition made any other way must not
    // turn a reversed or absurd set into a huge allocation or an endless loop either.
    std::size_t rows = 0;
    const auto& sets = CabinDefinition::SeatRowSets(*aircraftDefinitionType);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const auto& set = sets[i];
        constexpr int last = Schemas::SeatRowSetType::MaxRowNumber;
        std::string fault = !set                        ? "missing"
                            : set->ToRow < set->FromRow ? "ToRow is below FromRow"
                            : set->FromRow < 0 || set->ToRow > last
                                ? "row numbers outside 0.." + std::to_string(last)
                                : "";
        if (!fault.empty()) {
            // Counted from 1, as XPath does, so the message points at the right element.
            engine::Debug::LogError(source + ": /AircraftDefinition/SeatRowSets/SeatRowSet[" + std::to_string(i + 1) +
                                    "]: " + fault);
            return false;
        }
        // Both ends belong to the set: rows 10 to 12 make 3.
        rows += std::size_t(set->ToRow - set->FromRow) + 1;
    }
    seatRows.reserve(rows);
    engine::World& world = engine::World::Current();
    for (const auto& set : sets) {
        for (int number = set->FromRow; number <= set->ToRow; ++number) {
            SeatRow& row = seatRows.emplace_back();
            row.rowNumber = number;
            row.seatClass = set->SeatClass;
            for (SideType side : {SideType::Left, SideType::Central, SideType::Right}) {
                auto& block = side == SideType::Left      ? row.leftSeats
                              : side == SideType::Central ? row.centralSeats
                                                          : row.rightSeats;
                // The order within a block is the definition's. The neighbour and aisle queries
                // below read it as running from left to right, so it must not be changed here.
                for (const auto& id : CabinDefinition::Block(*set, side)) {
                    auto seat = std::make_shared<Seat>();
                    // A name the scene does not have leaves the handle empty, and the seat is
                    // still added so that columns and neighbours stay complete.
                    seat->gameObject = world.Find(PlaceholderName(*id, number));
                    seat->row = number;
                    seat->column = id->SeatColumn;
                    seat->side = side;
                    block.push_back(std::move(seat));
                }
            }
        }
    }
    FindExits();
    return true;
}

void Airplane::FindExits() {
    engine::World& world = engine::World::Current();
    // Fills exitPositions and exits_ together. An exit without a scene object enters neither, so
    // the distance searches cannot return it.
    auto add = [&](const std::string& name) {
        if (exitPositions.count(name)) {
            engine::Debug::LogWarning("Aircraft definition " + std::string(CabinDefinition::ModelIdentifier(myModel)) +
                                      ": exit '" + name + "' is listed twice; the first one counts");
            return;
        }
        engine::GameObject* go = world.Find(name);
        if (!go) {
            engine::Debug::LogWarning("Aircraft definition " + std::string(CabinDefinition::ModelIdentifier(myModel)) +
                                      ": no scene object for exit '" + name + "'");
            return;
        }
        exitPositions[name] = go->transform().position();
        exits_.push_back({name, go->transform().position()});
    };
    // Floor-level exits come first, so they win over overwing exits at exactly the same distance.
    for (const auto& e : CabinDefinition::FloorLevelExits(*aircraftDefinitionType)) add(CabinDefinition::NameOf(*e));
    for (const auto& e : CabinDefinition::OverwingExits(*aircraftDefinitionType)) add(CabinDefinition::NameOf(*e));
}

std::string Airplane::PlaceholderName(const Schemas::SeatIdentifiersType& seat, int rowNumber) {
    char digits[16];
    // Two digits at least: row 7 with the prefix "Seat" gives "Seat07", and row 112 would give
    // "Seat112". Without a prefix the column letter takes its place.
    std::snprintf(digits, sizeof digits, "%02d", rowNumber);
    if (const std::string* prefix = CabinDefinition::Prefix(seat)) return *prefix + digits;
    return CabinDefinition::ColumnLetter(seat.SeatColumn) + digits;
}

// --- rows and seats

const SeatRow* Airplane::FindSeatRow(int rowNumber) const {
    int i = FindSeatRowIndex(rowNumber);
    return i < 0 ? nullptr : &seatRows[std::size_t(i)];
}

// Maps a row number to its index in seatRows through first[number - lowest], with -1 for gaps.
// Rows 1, 2 and 4 give lowest 1 and first = {0, 1, -1, 2}. The data pointer and count record which
// state of seatRows the index was made from.
void Airplane::IndexRows() const {
    RowIndex& ix = rowIndex_;
    ix.rows = seatRows.data();
    ix.count = seatRows.size();
    ix.first.clear();
    if (seatRows.empty()) return;
    auto [lo, hi] = std::minmax_element(seatRows.begin(), seatRows.end(),
                                        [](const SeatRow& a, const SeatRow& b) { return a.rowNumber < b.rowNumber; });
    ix.lowest = lo->rowNumber;
    // Numbers spread far beyond any cabin's (rows made in code) are searched one by one.
    std::int64_t span = std::int64_t(hi->rowNumber) - lo->rowNumber + 1;
    if (span > std::int64_t(seatRows.size()) + Schemas::SeatRowSetType::MaxRowNumber) return;
    ix.first.assign(std::size_t(span), -1);
    // Runs backwards so that of several rows with the same number the first is written last and
    // wins, as it does in the plain search.
    for (std::size_t i = seatRows.size(); i-- > 0;) ix.first[std::size_t(seatRows[i].rowNumber - ix.lowest)] = int(i);
}

// Returns -1 for an unknown number. Even this const lookup may rewrite the cached index, so it
// must not run on two threads at once.
int Airplane::FindSeatRowIndex(int rowNumber) const {
    // Catches rows added, removed or moved to new storage. A changed rowNumber shows in neither
    // value, which is why a hit is checked against the row itself below.
    if (rowIndex_.rows != seatRows.data() || rowIndex_.count != seatRows.size()) IndexRows();
    const RowIndex& ix = rowIndex_;
    std::int64_t at = std::int64_t(rowNumber) - ix.lowest;
    if (at >= 0 && at < std::int64_t(ix.first.size())) {
        int i = ix.first[std::size_t(at)];
        if (i >= 0 && seatRows[std::size_t(i)].rowNumber == rowNumber) return i;
    }
    // Reached when the index has no valid answer: the number is unknown, the rows were renumbered,
    // or their span was too wide to index.
    for (std::size_t i = 0; i < seatRows.size(); ++i)
        if (seatRows[i].rowNumber == rowNumber) {
            IndexRows();  // renumbered in place
            return int(i);
        }
    return -1;
}

SeatRef Airplane::FindSeat(int rowNumber, Schemas::SeatColumnType column) const {
    const SeatRow* row = FindSeatRow(rowNumber);
    if (!row) return {};
    for (const auto* block : {&row->leftSeats, &row->centralSeats, &row->rightSeats})
        for (const auto& s : *block)
            if (s->column == column) return s;
    return {};
}

// Matches by row, side and column, not by pointer, so an equal Seat object works too. rowOut is
// also set when the column is not found, so callers go by the returned index.
int Airplane::IndexInBlock(const Seat* seat, const SeatRow** rowOut) const {
    if (!seat) return -1;
    const SeatRow* row = FindSeatRow(seat->row);
    if (!row) return -1;
    *rowOut = row;
    const auto& block = row->Block(seat->side);
    for (std::size_t i = 0; i < block.size(); ++i)
        if (block[i]->column == seat->column) return int(i);
    return -1;
}

SeatRef Airplane::GetSeatOnLeft(const Seat* seat) const {
    const SeatRow* row = nullptr;
    int i = IndexInBlock(seat, &row);
    // Covers both a seat that was not found (-1) and the first of its block (0). Neighbours are
    // never sought across an aisle.
    if (i <= 0) return {};
    return row->Block(seat->side)[std::size_t(i) - 1];
}

SeatRef Airplane::GetSeatOnRight(const Seat* seat) const {
    const SeatRow* row = nullptr;
    int i = IndexInBlock(seat, &row);
    if (i < 0) return {};
    const auto& block = row->Block(seat->side);
    if (std::size_t(i) + 1 >= block.size()) return {};
    return block[std::size_t(i) + 1];
}

// Row by row, each from left through central to right.
std::vector<SeatRef> Airplane::GetAllSeats() const {
    std::vector<SeatRef> all;
    all.reserve(std::size_t(GetSeatNumber()));
    for (const auto& row : seatRows)
        for (const auto* block : {&row.leftSeats, &row.centralSeats, &row.rightSeats})
            all.insert(all.end(), block->begin(), block->end());
    return all;
}

int Airplane::GetSeatNumber() const {
    std::size_t n = 0;
    for (const auto& row : seatRows) n += row.leftSeats.size() + row.centralSeats.size() + row.rightSeats.size();
    return int(n);
}

// --- aisle cells

Aisle::AislePosition Airplane::GetNearbyAislePosition(const Seat* seat, int rowIndex) const {
    using P = Aisle::AislePosition;
    // Also takes the -1 that FindSeatRowIndex gives for an unknown row. FullWidth has no lock
    // array, so the callers then leave the cells alone.
    if (!seat || rowIndex < 0 || std::size_t(rowIndex) >= seatRows.size()) return P::FullWidth;
    const SeatRow& row = seatRows[std::size_t(rowIndex)];
    // Without a central block the left and right seats share one aisle.
    bool singleAisle = row.centralSeats.empty();
    switch (seat->side) {
        case SideType::Left: return singleAisle ? P::Center : P::Left;
        case SideType::Right: return singleAisle ? P::Center : P::Right;
        case SideType::Central: {
            const auto& block = row.centralSeats;
            // The first half of a central block belongs to the left aisle, and a middle seat goes
            // with it: of 3 seats, indices 0 and 1 lie below 1.5 and go left, index 2 goes right.
            // Of 4, it is two and two.
            for (std::size_t k = 0; k < block.size(); ++k)
                if (block[k]->column == seat->column) return double(k) < double(block.size()) / 2.0 ? P::Left : P::Right;
            return P::FullWidth;
        }
    }
    return P::FullWidth;
}

const std::vector<bool>* Airplane::LockArray(Aisle::AislePosition aisle) const {
    switch (aisle) {
        case Aisle::AislePosition::Left: return &leftAisleFree;
        case Aisle::AislePosition::Center: return &centralAisleFree;
        case Aisle::AislePosition::Right: return &rightAisleFree;
        default: return nullptr;
    }
}

std::vector<bool>* Airplane::LockArray(Aisle::AislePosition aisle) {
    // Shares the switch with the const overload; removing const is allowed because this object is
    // not const here.
    return const_cast<std::vector<bool>*>(std::as_const(*this).LockArray(aisle));
}

bool Airplane::IsAisleNearSeatFree(const Seat* seat) const {
    if (!seat) return true;
    int index = FindSeatRowIndex(seat->row);
    const auto* locks = LockArray(GetNearbyAislePosition(seat, index));
    // An index of -1 never gets here as a subscript, since it yields FullWidth and so no array.
    // Such a seat counts as having a free aisle.
    return !locks || (*locks)[std::size_t(index)];
}

// The holder is only compared, never dereferenced. Locking twice with the same holder counts once,
// so one unlock is enough.
void Airplane::LockAisleNearSeat(const Seat* seat, const void* holder) {
    if (!seat) return;
    int index = FindSeatRowIndex(seat->row);
    Aisle::AislePosition aisle = GetNearbyAislePosition(seat, index);
    auto* locks = LockArray(aisle);
    if (!locks) return;
    (*locks)[std::size_t(index)] = false;
    auto& holders = aisleLockHolders_[{int(aisle), index}];
    if (std::find(holders.begin(), holders.end(), holder) == holders.end()) holders.push_back(holder);
}

// If two holders lock a cell, the first unlock leaves it taken and the second frees it. A holder
// that never locked it cannot free it while others are recorded.
void Airplane::UnlockAisleNearSeat(const Seat* seat, const void* holder) {
    if (!seat) return;
    int index = FindSeatRowIndex(seat->row);
    Aisle::AislePosition aisle = GetNearbyAislePosition(seat, index);
    auto* locks = LockArray(aisle);
    if (!locks) return;
    auto it = aisleLockHolders_.find({int(aisle), index});
    if (it != aisleLockHolders_.end()) {
        std::erase(it->second, holder);
        if (!it->second.empty()) return;
        // An empty list is removed, so the map holds entries only for cells that are taken.
        aisleLockHolders_.erase(it);
    }
    (*locks)[std::size_t(index)] = true;
}

// False for both sides in a row with a single aisle, whose position is Center.
bool Airplane::IsSeatCloserToRight(const Seat* seat) const {
    return seat && GetNearbyAislePosition(seat, FindSeatRowIndex(seat->row)) == Aisle::AislePosition::Right;
}

bool Airplane::IsSeatCloserToLeft(const Seat* seat) const {
    return seat && GetNearbyAislePosition(seat, FindSeatRowIndex(seat->row)) == Aisle::AislePosition::Left;
}

SeatRef Airplane::GetSeatOnAisleNearPositionAndOnSide(Vector3 position, std::string_view side,
                                                      Aisle::AislePosition aisle) const {
    using P = Aisle::AislePosition;
    // The full width names no single aisle, so no seat can be beside it.
    if (aisle == P::FullWidth) return {};
    // Any text other than "Left" is treated as the right side.
    bool left = side == "Left";
    SeatRef best;
    float bestDz = kLargest;
    for (const auto& row : seatRows) {
        // Left of the aisle its last seat, right of it its first.
        const std::vector<SeatRef>* block = aisle == P::Right  ? (left ? &row.centralSeats : &row.rightSeats)
                                            : aisle == P::Left ? (left ? &row.leftSeats : &row.centralSeats)
                                                               : (left ? &row.leftSeats : &row.rightSeats);
        if (block->empty()) continue;
        const SeatRef& candidate = left ? block->back() : block->front();
        if (!HasPlaceholder(candidate)) continue;
        // Only the distance along the cabin counts; block and end of block already settle the
        // position across it.
        float dz = std::fabs(candidate->gameObject->transform().position().z - position.z);
        // Strictly smaller, so of two equally near rows the earlier one stays.
        if (dz < bestDz) {
            bestDz = dz;
            best = candidate;
        }
    }
    return best;
}

// --- luggage and overwing blocks

bool Airplane::IsSeatUnderLuggage(const Seat* nearSeat, const Seat* initialSeat) const {
    if (!nearSeat || !initialSeat) return false;
    if (nearSeat->row != initialSeat->row || nearSeat->side != initialSeat->side) return false;
    if (nearSeat->side != SideType::Central) return true;
    // A central block is split between its two aisles: of 4 seats, the first two share a bin and
    // the last two another.
    return IsSeatCloserToRight(nearSeat) == IsSeatCloserToRight(initialSeat);
}

SeatRef Airplane::FindSeatUnderLuggage(const Seat* initialSeat) const {
    const SeatRow* row = nullptr;
    int i = IndexInBlock(initialSeat, &row);
    if (i < 0) return {};
    const auto& block = row->Block(initialSeat->side);
    switch (initialSeat->side) {
        case SideType::Left:
            // The single left seat of the regional jet has its bin right above it.
            if (myModel == Schemas::AircraftModelType::EmbraerERJ145) return block[std::size_t(i)];
            // The last seat of the left block is the one at the aisle.
            return block.back();
        // The end of the block on the same aisle as the given seat.
        case SideType::Central: return IsSeatCloserToRight(initialSeat) ? block.back() : block.front();
        case SideType::Right: return block.front();
    }
    return {};
}

// The first exit with this name decides, by both row and side; an unknown name gives false.
bool Airplane::IsSeatOnOverwingExitBlock(const Seat* seat, std::string_view doorName) const {
    if (!seat) return false;
    for (const auto& e : CabinDefinition::OverwingExits(*aircraftDefinitionType))
        if (CabinDefinition::NameOf(*e) == doorName) return e->Row == seat->row && e->Side == seat->side;
    return false;
}

SeatRef Airplane::GetSeatOnAisleNearOverwingExit(std::string_view doorName) const {
    for (const auto& e : CabinDefinition::OverwingExits(*aircraftDefinitionType)) {
        if (CabinDefinition::NameOf(*e) != doorName) continue;
        const SeatRow* row = FindSeatRow(e->Row);
        // A missing row, or no seats on the exit's side, moves on to the next exit of the same
        // name, if there is one.
        if (!row) continue;
        if (e->Side == SideType::Right && !row->rightSeats.empty()) return row->rightSeats.front();
        if (e->Side == SideType::Left && !row->leftSeats.empty()) return row->leftSeats.back();
    }
    return {};
}

// --- exits and proximity

std::string Airplane::FindClosestUsableExit(Vector3 position, const std::vector<std::string>& unusableExits) const {
    const Exit* best = nullptr;
    float bestDistance = kLargest;
    for (const auto& e : exits_) {
        if (std::find(unusableExits.begin(), unusableExits.end(), e.name) != unusableExits.end()) continue;
        float d = Utils::FloorDistance(position, e.position);
        if (d < bestDistance) {
            bestDistance = d;
            best = &e;
        }
    }
    return best ? best->name : std::string();
}

// Without exits the result is the largest float, which compares as farther than any real distance.
float Airplane::DistanceFromClosestExit(Vector3 position) const {
    float best = kLargest;
    for (const auto& e : exits_) best = std::min(best, Utils::FloorDistance(position, e.position));
    return best;
}

// Looks through every seat that has a scene object, whether occupied or not; the result is empty
// if none has one.
SeatRef Airplane::GetSeatClosestToPosition(Vector3 position) const {
    SeatRef best;
    float bestDistance = kLargest;
    for (const auto& row : seatRows)
        for (const auto* block : {&row.leftSeats, &row.centralSeats, &row.rightSeats})
            for (const auto& s : *block) {
                if (!HasPlaceholder(s)) continue;
                float d = Utils::FloorDistance(position, s->gameObject->transform().position());
                if (d < bestDistance) {
                    bestDistance = d;
                    best = s;
                }
            }
    return best;
}

int Airplane::GetMandatoryFlightAssistantNumber() const {
    int n = 0;
    for (const auto& e : CabinDefinition::FloorLevelExits(*aircraftDefinitionType))
        if (e->HasMandatoryFlightAssistant) ++n;
    return n;
}

// Looks the doors up anew at each call. Floor-level exits count only when marked as on the wings,
// overwing exits always do, and a name without an object or without a Door is left out.
std::vector<engine::Handle<Door>> Airplane::GetDoorsOnWing(SideType side) const {
    std::vector<engine::Handle<Door>> doors;
    engine::World& world = engine::World::Current();
    auto add = [&](const std::string& name) {
        if (engine::GameObject* go = world.Find(name))
            if (Door* d = go->GetComponent<Door>()) doors.emplace_back(d);
    };
    for (const auto& e : CabinDefinition::FloorLevelExits(*aircraftDefinitionType))
        if (e->IsOnWings && e->Side == side) add(CabinDefinition::NameOf(*e));
    for (const auto& e : CabinDefinition::OverwingExits(*aircraftDefinitionType))
        if (e->Side == side) add(CabinDefinition::NameOf(*e));
    return doors;
}
