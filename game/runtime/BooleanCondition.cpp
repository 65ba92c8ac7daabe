#include "game/runtime/BooleanCondition.h"

#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/Person.h"
#include "game/runtime/SimulationManager.h"

using namespace Schemas;

namespace {

bool StartsOrEndsWith(const std::string& s, char c) { return !s.empty() && (s.front() == c || s.back() == c); }

enum class Kind { Not, And, Or, Atomic, None };

// Every guard of every person is asked each frame, and a failing dynamic_cast walks the
// type's bases: the four kinds are told by their type_info first. The casts are left for a
// type_info met through another copy of it.
Kind KindOf(const BooleanConditionType& condition) {
    const std::type_info& type = typeid(condition);
    if (&type == &typeid(AtomicBooleanConditionType)) return Kind::Atomic;
    if (&type == &typeid(AndBooleanConditionType)) return Kind::And;
    if (&type == &typeid(NotBooleanConditionType)) return Kind::Not;
    if (&type == &typeid(OrBooleanConditionType)) return Kind::Or;
    if (dynamic_cast<const NotBooleanConditionType*>(&condition)) return Kind::Not;
    if (dynamic_cast<const AndBooleanConditionType*>(&condition)) return Kind::And;
    if (dynamic_cast<const OrBooleanConditionType*>(&condition)) return Kind::Or;
    if (dynamic_cast<const AtomicBooleanConditionType*>(&condition)) return Kind::Atomic;
    return Kind::None;
}

}  // namespace

bool BooleanCondition::Evaluate(const BooleanConditionType* condition, Person* person, const std::string& target) {
    if (!condition) return false;
    switch (KindOf(*condition)) {
        case Kind::Not:
            return !Evaluate(static_cast<const NotBooleanConditionType*>(condition)->BooleanCondition.get(), person,
                             target);
        case Kind::And:
            if (auto& inner = static_cast<const AndBooleanConditionType*>(condition)->BooleanCondition)
                for (auto& c : *inner)
                    if (!Evaluate(c.get(), person, target)) return false;
            return true;
        case Kind::Or:
            if (auto& inner = static_cast<const OrBooleanConditionType*>(condition)->BooleanCondition)
                for (auto& c : *inner)
                    if (Evaluate(c.get(), person, target)) return true;
            return false;
        case Kind::Atomic:
            return EvaluateAtomic(static_cast<const AtomicBooleanConditionType*>(condition)->Name, person, target);
        case Kind::None: break;
    }
    engine::Debug::Log("Should never reach this line!");
    return false;
}

bool BooleanCondition::EvaluateAtomic(AtomicBooleanConditionNameType name, Person* person, const std::string& target) {
    using N = AtomicBooleanConditionNameType;
    auto door = [&]() { return GetDoor(target); };
    switch (name) {
        case N::AlwaysTrue: return true;
        case N::EvacuationIsOnWater: {
            SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
            return sm && sm->evacuationIsOnWater;
        }
        case N::ExitIsForward: return person && person->IsExitForward(target);
        case N::ExitIsOnLeft: return StartsOrEndsWith(target, 'L');
        case N::ExitIsOnRight: return StartsOrEndsWith(target, 'R');
        case N::ExitIsOnWings: { Door* d = door(); return d && d->isOnWings; }
        case N::DoorIsFloorLevel: { Door* d = door(); return d && d->isFloorLevel; }
        case N::DoorIsOpen: { Door* d = door(); return d && d->open; }
        case N::DoorIsOpenable: { Door* d = door(); return d && d->openable; }
        case N::DoorIsOpening: { Door* d = door(); return d && d->opening; }
        case N::DoorHasSlide: return GetSlide(target) != nullptr;
        case N::SlideIsDeployed: { Slide* s = GetSlide(target); return !s || s->deployed; }
        default: break;
    }
    if (!person) return false;
    switch (name) {
        case N::PersonHasLifeVest: return person->hasLifeVest;
        case N::PersonHasInflatedLifeVest: return person->hasInflatedLiveVest;
        case N::PersonHasLuggage: {
            auto* p = dynamic_cast<Passenger*>(person);
            return p && p->hasLuggage;
        }
        case N::PersonHasOxygenMask: return bool(person->oxygenMask);
        case N::PersonIsBracing: return person->isBracing;
        case N::PersonHasExited: return !person->chosenExit.empty();
        case N::PersonIsFacedTowardsFront: return person->IsFacedTowardsFront();
        case N::PersonIsOnCentralSeats: return person->IsOnCentralSeat();
        case N::PersonIsOnCentralSeatsCloserToLeft: return person->IsOnCentralSeatCloserToLeft();
        case N::PersonIsOnCentralSeatsCloserToRight: return person->IsOnCentralSeatCloserToRight();
        case N::PersonIsOnLeftSeats: return person->IsOnLeftSeat();
        case N::PersonIsOnRightSeats: return person->IsOnRightSeat();
        case N::PersonIsOnSeatBlock: return person->IsOnSeatBlock();
        case N::PersonSeated: return person->isSeated;
        case N::SeatBeltFastened: return person->hasSeatBeltFastened;
        case N::SeatIsOnTargetOverwingBlock: return person->IsOnSeatNearOverwingExit(target);
        case N::SeatOnLeftExists: return person->GetSeatOnLeft() != nullptr;
        case N::SeatOnRightExists: return person->GetSeatOnRight() != nullptr;
        case N::SeatTowardsTargetExists:
            return (target == "Left" ? person->GetSeatOnLeft() : person->GetSeatOnRight()) != nullptr;
        default: break;
    }
    engine::Debug::Log("Should never reach this line!");
    return false;
}

Door* BooleanCondition::GetDoor(const std::string& doorName) {
    if (auto it = doorCache.find(doorName); it != doorCache.end())
        if (Door* d = it->second.get()) return d;
    engine::GameObject* go = doorName.empty() ? nullptr : engine::World::Current().Find(doorName);
    Door* d = go ? go->GetComponent<Door>() : nullptr;
    if (d) doorCache[doorName] = d;
    return d;
}

Slide* BooleanCondition::GetSlide(const std::string& slideName) {
    if (auto it = slideCache.find(slideName); it != slideCache.end()) return it->second.get();
    std::string objectName = slideName;
    if (slideName.find("Overwing") != std::string::npos) objectName = slideName.substr(0, slideName.size() - 1) + "Slide";
    engine::GameObject* go = objectName.empty() ? nullptr : engine::World::Current().Find(objectName);
    Slide* s = go ? go->GetComponent<Slide>() : nullptr;
    slideCache[slideName] = s;
    return s;
}

void BooleanCondition::ResetDictionaries() {
    doorCache.clear();
    slideCache.clear();
}
