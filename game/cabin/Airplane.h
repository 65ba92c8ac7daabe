#pragma once
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/CabinDefinition.h"
#include "game/cabin/SeatRow.h"

class Door;

// The cabin of the running scenario as people see it: numbered rows of seats in three
// blocks, one lock per aisle cell of every row (addressed by row index, never by row
// number) and the position of every exit. Built once per level scene from the
// aircraft definition of the model; its seats and exits are found in the scene by name.
class Airplane {
public:
    // Reads "XML/AircraftDefinitions/<model>". A missing or unreadable definition logs
    // why and leaves the cabin empty: every lookup then reports nothing.
    explicit Airplane(Schemas::AircraftModelType model);

    // --- rows and seats
    const SeatRow* FindSeatRow(int rowNumber) const;
    int FindSeatRowIndex(int rowNumber) const;  // -1 when absent
    // Searched in the left, central and right block in turn.
    SeatRef FindSeat(int rowNumber, Schemas::SeatColumnType column) const;
    // The neighbour inside the seat's own block, or none at the block's edge.
    SeatRef GetSeatOnLeft(const Seat* seat) const;
    SeatRef GetSeatOnRight(const Seat* seat) const;
    std::vector<SeatRef> GetAllSeats() const;
    int GetSeatNumber() const;

    // --- aisle cells
    Aisle::AislePosition GetNearbyAislePosition(const Seat* seat, int rowIndex) const;
    bool IsAisleNearSeatFree(const Seat* seat) const;  // always true next to no particular aisle
    // A cell stays locked while anybody holds it: each lock names its holder, and only that
    // holder's unlock gives it up (two people can step into one cell at once: the player
    // does not wait for the lock).
    void LockAisleNearSeat(const Seat* seat, const void* holder = nullptr);
    void UnlockAisleNearSeat(const Seat* seat, const void* holder = nullptr);
    bool IsSeatCloserToRight(const Seat* seat) const;
    bool IsSeatCloserToLeft(const Seat* seat) const;
    // The aisle seat on that side ("Left" exactly, else right) of that aisle whose
    // placeholder is nearest along the cabin axis.
    SeatRef GetSeatOnAisleNearPositionAndOnSide(engine::Vector3 position, std::string_view side,
                                                Aisle::AislePosition aisle) const;

    // --- luggage and overwing blocks
    bool IsSeatUnderLuggage(const Seat* nearSeat, const Seat* initialSeat) const;
    SeatRef FindSeatUnderLuggage(const Seat* initialSeat) const;
    bool IsSeatOnOverwingExitBlock(const Seat* seat, std::string_view doorName) const;
    SeatRef GetSeatOnAisleNearOverwingExit(std::string_view doorName) const;

    // --- exits and proximity (floor distances)
    // Floor-level exits first, then overwing exits, each in definition order; only a
    // strictly nearer exit replaces the best. Empty when none qualifies.
    std::string FindClosestUsableExit(engine::Vector3 position, const std::vector<std::string>& unusableExits) const;
    float DistanceFromClosestExit(engine::Vector3 position) const;  // the largest float without exits
    // The seat whose placeholder is nearest; seats without a placeholder are skipped.
    SeatRef GetSeatClosestToPosition(engine::Vector3 position) const;
    int GetMandatoryFlightAssistantNumber() const;
    // Doors of that side onto the wings: floor-level ones first, then the overwing ones.
    std::vector<engine::Handle<Door>> GetDoorsOnWing(Schemas::SideType side) const;

    // The name of a seat's scene placeholder: prefix (or column letter) + row in two digits.
    static std::string PlaceholderName(const Schemas::SeatIdentifiersType& seat, int rowNumber);

    // Fields in the order the game knows them.
    std::vector<SeatRow> seatRows;
    Schemas::AircraftModelType myModel{};
    std::vector<bool> leftAisleFree;
    std::vector<bool> centralAisleFree;
    std::vector<bool> rightAisleFree;
    // Never null: an empty definition when none could be read.
    Schemas::Ptr<Schemas::AircraftDefinitionType> aircraftDefinitionType =
        std::make_shared<Schemas::AircraftDefinitionType>();
    std::map<std::string, engine::Vector3> exitPositions;

private:
    struct Exit {
        std::string name;
        engine::Vector3 position;
    };
    bool Build(const std::string& source);
    void FindExits();
    // The lock array of an aisle; none for FullWidth.
    const std::vector<bool>* LockArray(Aisle::AislePosition aisle) const;
    std::vector<bool>* LockArray(Aisle::AislePosition aisle);
    int IndexInBlock(const Seat* seat, const SeatRow** row) const;

    // Row index by row number, the first row of each number: people waiting in a row ask
    // for theirs every frame. Taken again whenever the rows are another vector or another
    // count; a number found elsewhere than the index says retakes it too. What it cannot
    // see is a row renumbered in place to the number of a later one: nobody does that.
    struct RowIndex {
        const SeatRow* rows = nullptr;
        std::size_t count = 0;
        int lowest = 0;
        std::vector<int> first;  // by number - lowest; -1 where no row has the number
    };
    mutable RowIndex rowIndex_;
    void IndexRows() const;

    // Who holds each locked cell, by aisle and row index.
    std::map<std::pair<int, int>, std::vector<const void*>> aisleLockHolders_;

    // Exits with a known position, floor-level first, in definition order.
    std::vector<Exit> exits_;
};
