// Level 5, the rejected take-off, played through by its clean run's input script as fast as
// it goes: the speed as a multiple of real time, and the slowest frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/levels/SMForERJ145AbortedTakeOff.h"

namespace {

void BM_RejectedTakeOffCleanRun(benchmark::State& state) {
    engine::LogCapture quiet;
    std::string error;
    auto script = engine::InputScript::Load(
        engine::Resources::Root().parent_path() / "tests/e2e/inputs/dm05_rejectedtakeoff/correct.input", error);
    if (!script) return state.SkipWithError(error.c_str());
    double simulated = 0, worstFrame = 0;
    bool completed = true;
    for (auto _ : state) {
        engine::Settings::DeleteAll();
        engine::World world(5);
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*script));
        if (!world.scenes().LoadScene("DM05_RejectedTakeOff")) return state.SkipWithError("no level scene");
        world.Step(0.02);
        engine::Handle<SMForERJ145AbortedTakeOff> level =
            SimulationManager::simulationManagerInstance.As<SMForERJ145AbortedTakeOff>();
        int frames = 1;
        while (level && frames < 10000) {
            auto start = std::chrono::steady_clock::now();
            world.Step(0.02);
            worstFrame = std::max(worstFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ++frames;
        }
        completed = completed && !level;
        simulated += frames * 0.02;
    }
    if (!completed) state.SkipWithError("the clean run did not complete the level");
    // Game seconds per second of the run, from the iteration time the benchmark measured.
    state.counters["real_time_x"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["worst_frame_ms"] = worstFrame * 1000.0;
}
BENCHMARK(BM_RejectedTakeOffCleanRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
