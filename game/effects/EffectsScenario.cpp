/*
 * Answers two questions about the running scenario through the global simulation manager; any
 * manager that is not a SimulationManagerForDunmere makes IsNonFearful false.
 */
#include "game/effects/EffectsScenario.h"

#include "game/runtime/SimulationManager.h"
#include "game/runtime/SimulationManagerForDunmere.h"

bool EffectsScenario::EvacuationIsOnWater() {
    auto& sm = SimulationManager::simulationManagerInstance;
    return sm && sm->evacuationIsOnWater;
}

bool EffectsScenario::IsNonFearful() {
    auto* dunmere = dynamic_cast<SimulationManagerForDunmere*>(SimulationManager::simulationManagerInstance.get());
    return dunmere && dunmere->isNonFearful;
}
