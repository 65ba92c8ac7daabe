// Level 1, the runway overrun (scene "DM01_Overrun_777"), its correct play-through from the
// scripted input of its end-to-end test, simulated headless in 20 ms frames as fast as it
// goes, to the load of the debriefing. The iteration time is the whole run's processor time
// on the simulating thread; reported with it: the multiple of real time and the worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/levels/SMFor777OverrunDM5.h"
#include "game/runtime/SimulationManager.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_Overrun777CorrectPlayThrough(benchmark::State& state) {
    engine::LogCapture quiet;
    const auto input = engine::Resources::Root() / ".." / "tests" / "e2e" / "inputs" / "dm01_overrun_777" / "correct.input";
    for (auto _ : state) {
        engine::World world(1);
        std::string error;
        auto script = engine::InputScript::Load(input, error);
        if (!script) {
            state.SkipWithError(error.c_str());
            return;
        }
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*script));
        if (!world.scenes().LoadScene("DM01_Overrun_777")) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        world.Step(0.02);
        SimulationManager* level = SimulationManager::simulationManagerInstance.get();
        double worst = 0, total = 0;
        int frames = 0;
        while (SimulationManager::simulationManagerInstance.get() == level && frames < 20000) {
            const double t0 = ThreadSeconds();
            world.Step(0.02);
            const double dt = ThreadSeconds() - t0;
            total += dt;
            worst = std::max(worst, dt);
            ++frames;
        }
        if (frames >= 20000) {
            state.SkipWithError("the level did not end");
            return;
        }
        state.SetIterationTime(total);
        state.counters["real_time_multiple"] = frames * 0.02 / total;
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_Overrun777CorrectPlayThrough)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
