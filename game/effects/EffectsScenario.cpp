#include "game/effects/EffectsScenario.h"

#include "game/runtime/SimulationManager.h"
#if __has_include("game/runtime/SimulationManagerForDunmere.h")
#include "game/runtime/SimulationManagerForDunmere.h"
#define CABINDRILL_HAS_DUNMERE 1
#endif

bool EffectsScenario::EvacuationIsOnWater() {
    auto& sm = SimulationManager::simulationManagerInstance;
    return sm && sm->evacuationIsOnWater;
}

bool EffectsScenario::IsNonFearful() {
#ifdef CABINDRILL_HAS_DUNMERE
    auto* dunmere = dynamic_cast<SimulationManagerForDunmere*>(SimulationManager::simulationManagerInstance.get());
    return dunmere && dunmere->isNonFearful;
#else
    return false;
#endif
}
