// A generated mission: drawing and translating one (what a retry or a new mission costs at
// the scene start), and one frame of a half-full A320 mission once it runs.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/generator/BrimlowRandom.h"
#include "game/generator/BrimlowUtils.h"
#include "game/runtime/SimulationManagerForMG.h"

namespace {

void BM_DrawAndTranslateMission(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::World world(1);
    if (!world.scenes().LoadScene("Parts/AirbusA320Cabin")) return state.SkipWithError("no A320 cabin");
    Airplane plane(Schemas::AircraftModelType::AirbusA320);
    for (auto _ : state) {
        auto mission = BrimlowRandom::Draw();
        Schemas::EmergencyScenarioType played;
        BrimlowUtils::PreTerrainScenarioTranslation(*mission, played, plane, {}, {}, {});
        benchmark::DoNotOptimize(played.DynamicData);
    }
}
BENCHMARK(BM_DrawAndTranslateMission)->Unit(benchmark::kMicrosecond);

// Every frame of the mission manager's work (offers, detail level, advices, the contact
// checks every 0.5 s) on top of the cabin, half the seats taken and the fire and smoke
// spreading over the whole cabin.
void BM_MissionFrameA320(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::World world(1);
    auto mission = BrimlowRandom::Draw();
    mission->BrimlowInitialData->BrimlowPlace = Schemas::PlaceType::AirportRunway;
    mission->BrimlowPassengersAndCrew->BrimlowOccupiedSeatsPercentage = 50;
    engine::GameObject* holder = world.CreateGameObject("Mission");
    world.DontDestroyOnLoad(holder);
    holder->AddComponent<BrimlowEditorScenario>()->currentBrimlowScenario = mission;
    if (!world.scenes().LoadScene("AirbusA320")) return state.SkipWithError("no mission scene");
    for (int i = 0; i < 100; ++i) world.Step(0.02);
    auto* sm = world.FindObjectOfType<SimulationManagerForMG>();
    if (!sm || !sm->simulationStarted) return state.SkipWithError("the mission did not start");
    for (auto _ : state) world.Step(0.02);
    state.counters["people"] = double(sm->passengers.size() + sm->crew.size());
}
BENCHMARK(BM_MissionFrameA320)->Unit(benchmark::kMicrosecond);

}  // namespace
