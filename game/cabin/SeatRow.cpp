/*
 * Picks a row's seat block by side, by reference; a side other than Left or Central yields the
 * right block.
 */
#include "game/cabin/SeatRow.h"

const std::vector<SeatRef>& SeatRow::Block(Schemas::SideType side) const {
    switch (side) {
        case Schemas::SideType::Left: return leftSeats;
        case Schemas::SideType::Central: return centralSeats;
        default: return rightSeats;
    }
}
