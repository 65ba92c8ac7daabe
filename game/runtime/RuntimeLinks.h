#pragma once
#include <functional>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
class Door;
class UserControls;

// The causes that end a generated or editor mission (GameOverManager::FatalErrorCause).
enum class GameOverCause {
    NoOxygenMask, NoSeatBelt, NoBrace, EarlyInflateLiveVest, DrownOnSeats, BurstOnSeats, DrownOnAisle,
    InsideSmoke, LongInsideSmoke, BurstOnAisle, FallFromBrokenCabin, WaterDoor, FireDoor, DebrisDoor, NoLifeVest,
    FallFromWings, HurtInUnsafeArea, WastedTimeOnWing, WastedTimeOnRaft, KeepLuggage, Success,
};

// What the runtime needs of classes that live further up or come with the behaviours:
// the game-over manager of generated missions, the player's on-screen controls and the
// aisle walk. Each installs its answer when it exists; until then the runtime sees
// "none" (no manager, no button, nobody walking).
struct RuntimeLinks {
    // GameOverManager::gameOverManagerInstance: sets openedDoor (may be none) and calls
    // GameOver(cause). False when the scene has no game-over manager.
    static std::function<bool(GameOverCause, engine::Handle<Door>)> gameOver;
    // DunmereUserControlsNew::BehaviorButtonClicked(slot) on these controls.
    static std::function<void(UserControls&, int)> pressActionButton;
    // DunmereUserControlsNew::showGUI = true on these controls: the action buttons appear.
    static std::function<void(UserControls&)> showActionButtons;
    // MoveOnAisleBehavior::targetDestination of the live aisle walk on that person.
    static std::function<std::optional<engine::Vector3>(const engine::GameObject&)> aisleWalkDestination;

    static bool GameOver(GameOverCause cause, engine::Handle<Door> openedDoor = {}) {
        return gameOver && gameOver(cause, openedDoor);
    }
    static void PressActionButton(UserControls& controls, int slot) {
        if (pressActionButton) pressActionButton(controls, slot);
    }
    static void ShowActionButtons(UserControls& controls) {
        if (showActionButtons) showActionButtons(controls);
    }
    static std::optional<engine::Vector3> AisleWalkDestination(const engine::GameObject& person) {
        return aisleWalkDestination ? aisleWalkDestination(person) : std::nullopt;
    }
    // Back to "none" everywhere (tests).
    static void Reset();
};
