// One headless frame of the full Boeing 777-300ER cabin, every seat taken and everybody
// idle (scene "RuntimeBench777"): the cost the people add to a frame before anyone walks.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/SimulationManager.h"

namespace {

SimulationManager* LoadCabin(engine::World& world, benchmark::State& state) {
    if (!world.scenes().LoadScene("RuntimeBench777")) {
        state.SkipWithError("scene RuntimeBench777 did not load");
        return nullptr;
    }
    // Past the first second every idle state has settled onto its seat.
    for (int i = 0; i < 100; ++i) world.Step(0.02);
    SimulationManager* sm = SimulationManager::simulationManagerInstance.get();
    if (!sm || sm->passengers.empty()) {
        state.SkipWithError("the set-up made nobody");
        return nullptr;
    }
    return sm;
}

// The whole frame: people, behaviours and time-line, and the engine under them.
void BM_IdleCabinFrame777(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::World world(1);
    SimulationManager* sm = LoadCabin(world, state);
    if (!sm) return;
    for (auto _ : state) world.Step(0.02);
    state.counters["people"] = double(sm->passengers.size() + sm->crew.size());
}
BENCHMARK(BM_IdleCabinFrame777)->Unit(benchmark::kMicrosecond);

// The same frame with the people's and behaviours' steps and the time-line switched off:
// what the engine costs for the scene alone. The difference to the above is the runtime's.
void BM_IdleCabinFrame777_EngineOnly(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::World world(1);
    SimulationManager* sm = LoadCabin(world, state);
    if (!sm) return;
    for (Person* p : world.FindObjectsOfType<Person>()) p->SetEnabled(false);
    for (QuorvinBehavior* b : world.FindObjectsOfType<QuorvinBehavior>()) b->SetEnabled(false);
    sm->SetEnabled(false);
    for (auto _ : state) world.Step(0.02);
}
BENCHMARK(BM_IdleCabinFrame777_EngineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
