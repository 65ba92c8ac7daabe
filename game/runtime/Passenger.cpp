#include "game/runtime/Passenger.h"

#include "engine/animation/Animator.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/common/Utils.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/RuntimeLinks.h"

using Schemas::ErrorType;
using Schemas::HealthConditionType;

CABINDRILL_COMPONENT(Passenger);

namespace {
bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }
}  // namespace

void Passenger::Awake() {
    Person::Awake();
    initSeat = true;
    hasLuggage = hadLuggage = false;
    if (engine::Animator* a = personAnimator.get()) a->SetBool("OnSeatBlock", true);
}

void Passenger::Update() { PassengerStep(); }

bool Passenger::PassengerStep() {
    if (initSeat && currentSeat) TakeInitialSeat();
    const bool generated = PersonStep();
    if (generated) Replan();
    return generated;
}

// Once in a passenger's life: out of line, so that the step every frame saves no registers for it.
[[gnu::cold, gnu::noinline]] void Passenger::TakeInitialSeat() {
    if (engine::GameObject* place = currentSeat->gameObject.get())
        transform().SetPositionAndRotation(place->transform().position(), place->transform().rotation());
    initSeat = false;
}

void Passenger::AssignInitialSeat(SeatRef seat) {
    initialSeat = seat;
    AssignSeat(std::move(seat));
}

bool Passenger::IsSeatUnderMyLuggage(const Seat* seat) const {
    return plane && plane->IsSeatUnderLuggage(seat, initialSeat.get());
}

void Passenger::CheckOverwingExitAhead() {
    const std::string target = MainBehaviorTarget();
    if (!Contains(CurrentLeafName(), "MoveOnAisle") || KnowsUnusable(target) || !Contains(target, "Overwing")) return;
    std::optional<engine::Vector3> destination = RuntimeLinks::AisleWalkDestination(gameObject());
    if (!destination || !(Utils::FloorDistance(*destination, transform().position()) < 2.0f)) return;
    if (engine::GameObject* exit = world().Find(target))
        if (Door* door = exit->GetComponent<Door>(); door && !door->openable) unusableExits.push_back(target);
}

void Passenger::Replan() {
    CheckFireOnTheWay(errorType == ErrorType::IgnoreFlames);
    CheckOverwingExitAhead();

    const std::string& leaf = CurrentLeafName();
    for (const char* ko : {"IdleFlamesKO", "IdleSmokeKO", "IdleNoOxygenKO", "IdleNoBraceKO"})
        if (Contains(leaf, ko)) return;

    const std::string mainName = MainBehaviorName();
    const std::string mainTarget = MainBehaviorTarget();
    BehaviorRequest request;
    if (Contains(mainName, "ExitPlane") && KnowsUnusable(mainTarget)) {
        std::string exit = plane ? plane->FindClosestUsableExit(transform().position(), unusableExits) : "";
        request = exit.empty() ? Request("Idle") : Request(mainName, exit);
    }
    if (koInFlames) request = Request("IdleFlamesKO", "", HealthConditionType::Dead);
    if (koInSmoke) request = Request("IdleSmokeKO", "", HealthConditionType::Dead);
    if (koNoBrace) request = Request("IdleNoBraceKO", "", HealthConditionType::Dead);
    if (errorType != ErrorType::IgnoreSmoke && leaf == "MoveOnAisle" && insideSmokeTime > maxSmokeTimeBeforeBending)
        request = Request("ExitPlane_BentDown", mainTarget);
    if (leaf == "MoveOnAisleBentDown" && insideSmokeTime <= 0.0f) request = Request("ExitPlane", mainTarget);

    if (errorType == ErrorType::TakeLuggage) {
        if (request && request->Name == "ExitPlane") request->Name = "ExitPlane_WithLuggage";
        else if (!request && mainName == "ExitPlane") request = Request("ExitPlane_WithLuggage", mainTarget);
    }
    if (request) SetTrackBehavior(request);
}
