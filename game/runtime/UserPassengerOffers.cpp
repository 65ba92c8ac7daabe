// The actions the player's passenger offers where the player stands, in button order.
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A missing animator counts as not standing on the seat block.
bool OnSeatBlockParameter(const engine::Animator* a) { return a && a->GetBool("OnSeatBlock"); }

// The heading test for taking luggage from the bin on one side: facing roughly along the cabin.
bool FacesAlongCabin(float h) { return h < 135.0f || h > 225.0f; }

// The search climbs from the object that was hit to its parents, so a collider on a child object
// still leads to its Passenger. Null comes back when the hit has no object or no parent is a
// passenger.
Passenger* PassengerOf(const engine::RaycastHit& hit) {
    GameObject* go = hit.gameObject.get();
    return go ? go->GetComponentInParent<Passenger>() : nullptr;
}

}  // namespace

// Each call appends a new request, so the order of the calls is the order of the buttons. Only
// name and target are filled in; the request carries no condition.
void UserPassenger::Offer(std::string name, std::optional<std::string> target) {
    auto r = std::make_shared<Schemas::PersonBehaviorType>();
    r->Name = std::move(name);
    r->Target = std::move(target);
    avaiableBehaviors.push_back(std::move(r));
}

bool UserPassenger::AnyFullWidthAisle() const {
    for (auto& a : currentAisles)
        if (a && a->aislePosition == Aisle::AislePosition::FullWidth) return true;
    return false;
}

// The pointer is borrowed from the entry in currentAisles. Empty entries are skipped, and null
// means that no narrow aisle is present.
const Aisle* UserPassenger::FirstNarrowAisle() const {
    for (auto& a : currentAisles)
        if (a && a->aislePosition != Aisle::AislePosition::FullWidth) return a.get();
    return nullptr;
}

// Rebuilds the whole list from the present state. The posture is tested from the most restrictive
// case down, and the early returns keep offers of a later case out of the list.
void UserPassenger::RebuildOffers() {
    avaiableBehaviors.clear();
    // Extra requests come first and last for one rebuild, because their list is cleared right
    // after the copy. Whoever wants one to stay must add it again.
    for (auto& extra : behaviorsToAdd) avaiableBehaviors.push_back(extra);
    behaviorsToAdd.clear();

    // Stands ahead of every return, so luggage can be dropped in any posture.
    if (hasLuggage) Offer("DropLuggage");
    const bool onSeatBlock = OnSeatBlockParameter(personAnimator.get());

    // Every path in this block returns, so a bent passenger gets none of the offers below, not
    // even the one to inflate the vest.
    if (isBentDown) {
        Offer("Rise");
        if (isSeated || onSeatBlock || !chosenExit.empty() || currentAisles.empty()) return;
        OfferLuggageAhead(false);
        // A full-width aisle takes precedence when the player is in both kinds at once.
        if (AnyFullWidthAisle()) {
            OfferDoors(false);
        } else if (const Aisle* zone = FirstNarrowAisle()) {
            for (const char* side : {"Right", "Left"}) {
                SeatRef seat = GetSeatOnAisleOnSide(side, zone->aislePosition);
                if (seat && seat->free) Offer("StepOnSeatBlock", side);
            }
        }
        return;
    }

    if (hasLifeVest && !hasInflatedLiveVest) Offer("InflateLifeVest");

    // A seated player who has already chosen an exit skips this case and falls through to the ones
    // below.
    if (isSeated && chosenExit.empty()) {
        if (isBracing) {
            Offer("Unbrace");
            return;
        }
        Offer("Brace");
        Offer("StandUp");
        SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
        if (sm && sm->masksTriggered && !oxygenMask) Offer("TakeAndWearOxygenMask");
        // The vest belongs to the initial seat. Testing currentSeat first keeps two empty
        // references from counting as a match.
        if (!hasLifeVest && currentSeat && currentSeat == initialSeat) Offer("TakeAndWearLifeVest");
        if (SeatRef left = GetSeatOnLeft(); left && !left->free) Offer("Push", "Left");
        if (SeatRef right = GetSeatOnRight(); right && !right->free) Offer("Push", "Right");
        Offer(hasSeatBeltFastened ? "UnfastenSeatBelt" : "FastenSeatBelt");
    } else if (onSeatBlock) {
        Offer("SitDown");
        if (!hasLifeVest && currentSeat && currentSeat == initialSeat) Offer("TakeAndWearLifeVest");
        OfferSeatBlockSide(true);
        OfferSeatBlockSide(false);
    } else if (currentAisles.empty()) {
        // With no aisle around, the offers depend on the chosen door: a seat on the raft on water,
        // otherwise the ways down from a wing.
        SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
        Door* door = chosenDoor.get();
        if (sm && sm->evacuationIsOnWater) {
            Slide* slide = chosenSlide.get();
            // isSeated is tested because a player seated with a chosen exit also reaches this
            // branch.
            if (!isSeated && door && !door->isOnWings && slide && slide->IsCloserSeatFree(transform().position()))
                Offer("SeatOnRaft", chosenExit);
        } else if (door && door->isOnWings) {
            const engine::Transform& exit = door->transform();
            // A door without the named child simply yields no offer. Both places can be near at
            // once, and then both ways down are listed.
            auto near = [&](const char* child, float range) {
                engine::Transform* t = exit.FindDirectChild(child);
                return t && Vector3::Distance(t->position(), transform().position()) < range;
            };
            if (near("SlidePlace", 1.5f)) Offer("JumpAndSlide", chosenExit);
            if (near("JumpPlace", 1.25f)) Offer("JumpDown", chosenExit);
        }
    } else {
        Offer("BendDown");
        OfferLuggageAhead(true);
        if (AnyFullWidthAisle()) OfferDoors(true);
        else if (const Aisle* zone = FirstNarrowAisle()) OfferFromAisle(*zone);
    }
}

// With a neighbouring seat the choice is to step onto it or push whoever occupies it. Without one
// the player is at the end of the block, which borders an aisle or the hull.
void UserPassenger::OfferSeatBlockSide(bool left) {
    SeatRef neighbour = left ? GetSeatOnLeft() : GetSeatOnRight();
    const char* side = left ? "Left" : "Right";
    if (neighbour) {
        Offer(neighbour->free ? "SideStep" : "Push", side);
        return;
    }
    // At the end of the block: the aisle on one side, the overwing exit on the other.
    bool towardsAisle = left ? (IsOnRightSeat() || IsOnCentralSeat()) : (IsOnLeftSeat() || IsOnCentralSeat());
    // For example, on a left seat with no neighbour to the left the hull is there, while with none
    // to the right it is the aisle. A central block has an aisle at both ends.
    bool towardsHull = left ? IsOnLeftSeat() : IsOnRightSeat();
    if (towardsAisle && IsNearbyAisleFree()) Offer("StepOnAisle");
    if (towardsHull) OfferOverwingExits();
}

void UserPassenger::OfferFromAisle(const Aisle& zone) {
    float heading = transform().eulerAngles().y;
    for (bool right : {true, false}) {
        const char* side = right ? "Right" : "Left";
        SeatRef seat = GetSeatOnAisleOnSide(side, zone.aislePosition);
        if (seat && seat->free) Offer("StepOnSeatBlock", side);
        // The heading is turned a quarter towards the side in question and brought back into 0 to
        // 360. At heading 90 the right side gives 0, which passes, and the left gives 180, which
        // fails; at heading 0 they give 270 and 90, and both pass.
        float h = right ? heading - 90.0f : heading + 90.0f;
        if (h < 0.0f) h += 360.0f;
        if (h > 360.0f) h -= 360.0f;
        if (!hadLuggage && seat && IsSeatUnderMyLuggage(seat.get()) && FacesAlongCabin(h)) Offer("TakeLuggage");
    }
    Offer("Lean", "Left");
    Offer("Lean", "Right");
}

void UserPassenger::OfferLuggageAhead(bool pushFirst) {
    Vector3 origin = transform().position() + Vector3(0.0f, 1.2f, 0.0f);
    Vector3 ahead = transform().forward();
    std::uint32_t people = engine::Layers::GetMask("Person");
    engine::RaycastHit hit;
    // The short ray decides whether anything is offered: a luggage carrier 2 m ahead is ignored
    // unless somebody stands within 1.2 m.
    if (!engine::Physics().Raycast(origin, ahead, hit, 1.2f, people)) return;
    GameObject* first = hit.gameObject.get();
    if (pushFirst && first) Offer("Push", first->name());
    // When the nearest person carries luggage, only that one is warned. Otherwise the longer ray
    // looks past them for carriers up to 3 m ahead.
    if (Passenger* p = PassengerOf(hit); p && p->hasLuggage) {
        Offer("WarnLuggager", p->gameObject().name());
        return;
    }
    for (const engine::RaycastHit& h : engine::Physics().RaycastAll(origin, ahead, 3.0f, people))
        if (Passenger* p = PassengerOf(h); p && p->hasLuggage) Offer("WarnLuggager", p->gameObject().name());
}

void UserPassenger::OfferDoors(bool upright) {
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    for (auto& handle : doors) {
        Door* door = handle.get();
        if (!door) continue;
        float angle = Utils::FloorAngle(transform().rotation(), door->transform().rotation());
        float distance = Utils::FloorDistance(transform().position(), door->transform().position());
        // The ranges are written as negated tests, so an angle or distance that is not a number
        // also skips the door.
        if (!(angle > -90.0f && angle < 90.0f) || !door->isFloorLevel || !(distance < 1.5f)) continue;
        const std::string& name = door->gameObject().name();
        if (door->open) {
            // An open door must be closer than a shut one: at 1 m a shut door can be opened, but
            // an open one offers nothing yet.
            if (!(distance < 0.75f)) continue;
            // The order matters: a door on the wings is left onto the wing even on water, and the
            // slide is considered only on land.
            if (door->isOnWings) Offer("ExitFLDoorOnWings", name);
            else if (sm && sm->evacuationIsOnWater) Offer("ExitFLDoorOnRaft", name);
            else if (door->gameObject().GetComponent<Slide>()) Offer("JumpAndSlide", name);
            else Offer("JumpDown", name);
            continue;
        }
        if (upright) Offer("Push", name);
        if (!door->opening) Offer("OpenFloorLevelDoor", name);
    }
}

void UserPassenger::OfferOverwingExits() {
    for (auto& handle : doors) {
        Door* door = handle.get();
        if (!door || door->isFloorLevel) continue;
        const std::string& name = door->gameObject().name();
        if (!IsOnSeatNearOverwingExit(name)) continue;
        // A hatch that is still opening offers nothing until it is open.
        if (door->open) Offer("ExitOverwingDoor", name);
        else if (!door->opening) Offer("OpenOverwingDoor", name);
    }
}
