/*
 * Reads a seat's row and column from its name, and tracks through trigger events whether the
 * player stands in the place. Both handlers ask Listening first, so tracking depends on the
 * collider still being a trigger.
 */
#include "game/cabin/RaftSeat.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/cabin/CabinHooks.h"

CABINDRILL_COMPONENT(RaftSeat);

std::optional<RaftSeat::Place> RaftSeat::ParsePlaceName(std::string_view name) {
    if (name.size() < 3) return std::nullopt;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Two digits allow rows 0 to 99. "12C" becomes row 12 and column 2, counted from A as 0.
    if (!digit(name[0]) || !digit(name[1]) || name[2] < 'A' || name[2] > 'M') return std::nullopt;
    return Place{(name[0] - '0') * 10 + (name[1] - '0'), Schemas::SeatColumnType(name[2] - 'A')};
}

bool RaftSeat::Listening() const {
    auto* own = gameObject().GetComponent<engine::Collider>();
    // Once the slide locks the place its collider is no longer a trigger, and occupiedByUser keeps
    // its last value.
    return own && own->isTrigger;
}

void RaftSeat::OnTriggerEnter(engine::Collider& other) {
    if (Listening() && CabinHooks::IsUserPassenger(other.gameObject())) occupiedByUser = true;
}

void RaftSeat::OnTriggerExit(engine::Collider& other) {
    if (Listening() && CabinHooks::IsUserPassenger(other.gameObject())) occupiedByUser = false;
}
