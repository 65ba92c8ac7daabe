#pragma once
#include <vector>

#include "game/cabin/Seat.h"

// One numbered row: a left, a central and a right block, each ordered from the left
// of the cabin to the right; a block is empty when the row has none on that side.
class SeatRow {
public:
    int rowNumber = 0;
    Schemas::SeatClassType seatClass{};
    std::vector<SeatRef> leftSeats;
    std::vector<SeatRef> centralSeats;
    std::vector<SeatRef> rightSeats;
    float distanceFromPrevious = 0.0f;

    const std::vector<SeatRef>& Block(Schemas::SideType side) const;
};
