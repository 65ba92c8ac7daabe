// The rules that end a generated or editor mission when the player breaks them.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/cabin/RedirectCollider.h"
#include "game/effects/WaterActivator.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/runtime/SimulationManagerForMG.h"
#include "game/runtime/UserPassenger.h"

namespace {

constexpr float kMaxLuggageSeconds = 7.0f;
constexpr float kMaxIdleOutsideSeconds = 60.0f;

bool Contains(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Empty handles are skipped, and an empty list answers false.
bool UserIsInAny(const std::vector<engine::Handle<RedirectCollider>>& zones) {
    for (auto& z : zones)
        if (z && z->userIsIn) return true;
    return false;
}

// A timer that fires (and starts over) once it has run past its limit.
bool Elapsed(float& timer, float limit) {
    // Time is added on each call, so a caller must reach this once per frame and only while its
    // condition holds. Callers put the condition before && to stop the clock otherwise.
    timer += engine::Time::deltaTime();
    if (!(timer > limit)) return false;
    timer = 0.0f;
    return true;
}

}  // namespace

void UserPassenger::ApplySafetyRules() {
    // Bending down or sitting pauses the smoke clock but does not reset it, so separate spells in
    // smoke add up.
    if (insideSmoke && !currentSeat && !isBentDown && chosenExit.empty()) {
        insideSmokeTime += engine::Time::deltaTime();
        if (insideSmokeTime > maxSmokeTimeBeforeKO) koInSmoke = true;
    }
    // Stays set once a jump has been seen. It must come before the rules, which use it to switch
    // from the wing zones to the unsafe area.
    if (Contains(CurrentLeafName(), "Jump")) jumpedFromSlide = true;
    if (gameOver) return;
    GameOverCause cause{};
    engine::Handle<Door> openedDoor;
    if (!SafetyRuleApplies(cause, openedDoor)) return;
    // Set before the report so that a mission ends only once.
    gameOver = true;
    RuntimeLinks::GameOver(cause, openedDoor);
}

// The rules run in order and the first that applies gives the cause. The outputs mean something
// only when the result is true.
bool UserPassenger::SafetyRuleApplies(GameOverCause& cause, engine::Handle<Door>& openedDoor) {
    using C = GameOverCause;
    // The cast gives null both without a manager and with one of another kind; no rule applies
    // then.
    auto* sm = dynamic_cast<SimulationManagerForMG*>(SimulationManager::simulationManagerInstance.get());
    if (!sm) return false;
    const engine::Vector3 position = transform().position();
    const std::string& leaf = CurrentLeafName();

    // An empty chosenExit means that the player is still in the cabin. This block returns on every
    // path, so the rules further down are for those outside.
    if (chosenExit.empty()) {
        // The head lies towards larger z. With its original bottom at z 10, going past 9 counts as
        // falling out; the tail mirrors this.
        if ((sm->brokenHead && position.z > sm->originalHeadBottomPosition.z - 1.0f) ||
            (sm->brokenTail && position.z < sm->originalTailBottomPosition.z + 1.0f)) {
            cause = C::FallFromBrokenCabin;
            return true;
        }
        if (hasInflatedLiveVest && !AnyFullWidthAisle()) {
            cause = C::EarlyInflateLiveVest;
            return true;
        }
        if (hasLuggage && Elapsed(luggageTimer, kMaxLuggageSeconds)) {
            cause = C::KeepLuggage;
            return true;
        }
        if (koNoBrace) {
            cause = C::NoBrace;
            return true;
        }
        if (koInFlames) {
            cause = currentSeat ? C::BurstOnSeats : C::BurstOnAisle;
            return true;
        }
        if (koInSmoke) {
            cause = C::InsideSmoke;
            return true;
        }
        if (leaf == "OpenFloorLevelDoor" || leaf == "OpenOverwingDoor") {
            engine::GameObject* exit = world().Find(MainBehaviorTarget());
            Door* door = exit ? exit->GetComponent<Door>() : nullptr;
            if (door && !door->openable) {
                openedDoor = door;
                // Water outranks fire and fire outranks debris when a door has several hazards.
                if (door->isUnderWater) cause = C::WaterDoor;
                else if (door->isNearFire) cause = C::FireDoor;
                else if (door->isNearDebris) cause = C::DebrisDoor;
                if (door->isUnderWater || door->isNearFire || door->isNearDebris) return true;
                // Without a known hazard the door is forgotten, so a drowning found below is not
                // reported with it.
                openedDoor.reset();
            }
        }
        if (WaterActivator* water = WaterActivator::waterActivatorInstance.get(); water && water->reachedMaxLevel) {
            cause = currentSeat ? C::DrownOnSeats : C::DrownOnAisle;
            return true;
        }
        return false;
    }

    if (sm->evacuationIsOnWater) {
        if (!hasLifeVest || !hasInflatedLiveVest) {
            if (engine::GameObject* exit = world().Find(chosenExit)) {
                const std::string& name = exit->name();
                float x = exit->transform().position().x;
                // With an exit at x 2 whose name contains R, the player may go as far as x 4
                // without an inflated vest. R is tested first, so it wins in a name holding both
                // letters.
                bool beyond = Contains(name, "R") ? position.x > x + 2.0f : Contains(name, "L") && position.x < x - 2.0f;
                if (beyond) {
                    cause = C::NoLifeVest;
                    return true;
                }
            }
        }
        if (Contains(leaf, "Idle") && Elapsed(unsafeAreaTime, kMaxIdleOutsideSeconds)) {
            cause = Contains(chosenExit, "wing") ? C::WastedTimeOnWing : C::WastedTimeOnRaft;
            return true;
        }
        return false;
    }

    // Before a jump the zones around the wings count as a fall.
    if (!jumpedFromSlide && UserIsInAny(sm->wingColliders)) {
        unsafeAreaTime = 0.0f;
        cause = C::FallFromWings;
        return true;
    }
    // The jump itself is exempt, so the player is judged only after landing.
    if (jumpedFromSlide && !Contains(leaf, "Jump") && UserIsInAny(sm->unsafeAreaColliders)) {
        unsafeAreaTime = 0.0f;
        cause = C::HurtInUnsafeArea;
        return true;
    }
    if (Contains(leaf, "Idle") && Elapsed(unsafeAreaTime, kMaxIdleOutsideSeconds)) {
        cause = C::HurtInUnsafeArea;
        return true;
    }
    return false;
}
