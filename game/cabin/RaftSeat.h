#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/cabin/CabinDefinition.h"

// One seat place on a slide-raft, added by the slide to each child of its "Seats". A
// place once taken stays taken; while it is free its trigger notes whether the player
// stands in it.
class RaftSeat : public engine::Component {
public:
    struct Place {
        int row;
        Schemas::SeatColumnType column;
    };
    // "03C": the row in two digits, then the column letter A to M.
    static std::optional<Place> ParsePlaceName(std::string_view name);

    engine::Handle<engine::GameObject> myGameObject;
    int row = 0;
    Schemas::SeatColumnType column{};
    bool free = true;
    bool occupiedByUser = false;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    bool Listening() const;
};
