#pragma once
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/cabin/CabinDefinition.h"

// One seat of the cabin. Owned by its row; people keep it through a shared reference.
class Seat {
public:
    // The scene placeholder people snap to while seated; absent when the scene has none.
    engine::Handle<engine::GameObject> gameObject;
    int row = 0;  // row number, not row index
    Schemas::SeatColumnType column{};
    // One-user token: true while nobody occupies the seat.
    bool free = true;
    Schemas::SideType side{};
};

using SeatRef = std::shared_ptr<Seat>;
