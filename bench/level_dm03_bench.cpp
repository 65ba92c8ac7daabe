// Level 3 ("DM03_AFatalEncounter") played right from its start to the debriefing, headless
// in 20 ms frames with the play-through's input script, as fast as it goes. Reported: the
// whole run's processor time (the iteration time), the run as a multiple of real time and
// the single worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/runtime/SimulationManager.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_Level3RightRun(benchmark::State& state) {
    engine::LogCapture quiet;
    std::ifstream in(std::string(CABINDRILL_TEST_INPUTS) + "/dm03_afatalencounter/correct.input");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = engine::InputScript::Parse(text.str(), "correct.input", error);
    if (!script) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        engine::World world(5);
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*script));
        if (!world.scenes().LoadScene("DM03_AFatalEncounter")) return state.SkipWithError("no level scene");
        world.Step(0.02);
        const SimulationManager* level = SimulationManager::simulationManagerInstance.get();
        double worst = 0, total = 0;
        int frames = 0;
        while (SimulationManager::simulationManagerInstance.get() == level && frames < 20000) {
            const double t0 = ThreadSeconds();
            world.Step(0.02);
            const double dt = ThreadSeconds() - t0;
            worst = std::max(worst, dt);
            total += dt;
            ++frames;
        }
        state.SetIterationTime(total);
        state.counters["frames"] = frames;
        state.counters["x_real_time"] = frames * 0.02 / total;
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["mean_frame_ms"] = total / frames * 1e3;
    }
}
BENCHMARK(BM_Level3RightRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
