/*
 * Holds the four hooks, empty until installed, that the inline wrappers test before calling.
 */
#include "game/runtime/RuntimeLinks.h"

std::function<bool(GameOverCause, engine::Handle<Door>)> RuntimeLinks::gameOver;
std::function<void(UserControls&, int)> RuntimeLinks::pressActionButton;
std::function<void(UserControls&)> RuntimeLinks::showActionButtons;
std::function<std::optional<engine::Vector3>(const engine::GameObject&)> RuntimeLinks::aisleWalkDestination;

// An empty std::function tests false, so GameOver then returns false and AisleWalkDestination
// gives no value.
void RuntimeLinks::Reset() {
    gameOver = nullptr;
    pressActionButton = nullptr;
    showActionButtons = nullptr;
    aisleWalkDestination = nullptr;
}
