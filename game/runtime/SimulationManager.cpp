/*
 * Publishes the scene's manager and appends to its runtime event log.
 */
#include "game/runtime/SimulationManager.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/cabin/OxygenMask.h"

engine::Handle<SimulationManager> SimulationManager::simulationManagerInstance;

CABINDRILL_COMPONENT(SimulationManager);

// If another manager wakes later, it takes over the handle.
void SimulationManager::Awake() { simulationManagerInstance = this; }

void SimulationManager::EnqueueRuntimeEvent(engine::GameObject* subject, std::string action,
                                            std::optional<std::string> objectName, bool started) {
    // An absent objectName is stored as an empty string, so the log does not tell it from an empty
    // one.
    runtimeEventQueue.push_back(
        {currentTime, engine::Handle<engine::GameObject>(subject), std::move(action), objectName.value_or(""), started});
}
