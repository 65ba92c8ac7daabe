// Level 2, the A320 ditching (scene "DM02_UnplannedDitching_A320"), played headless in 20 ms
// frames from its correct-run input script as fast as it goes: the run's speed as a multiple
// of real time (simulated seconds per processor second of the simulating thread) up to the
// load of the debriefing, and its worst frame, also without the frames that start the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_DitchingLevelCorrectRun(benchmark::State& state) {
    engine::LogCapture quiet;
    const auto input = engine::Resources::Root().parent_path() /
                       "tests/e2e/inputs/dm02_unplannedditching_a320/correct.input";
    constexpr double kLimit = 140.0;  // the run sits on the raft at about 126 s
    for (auto _ : state) {
        engine::Settings::DeleteAll();
        engine::World world(2);
        std::string error;
        auto script = engine::InputScript::Load(input, error);
        if (!script) {
            state.SkipWithError(error.c_str());
            return;
        }
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*script));
        if (!world.scenes().LoadScene("DM02_UnplannedDitching_A320")) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        double total = 0, worst = 0, worstRunning = 0;
        int frames = 0;
        auto inLevel = [&] {
            engine::Scene* scene = world.scenes().GetActiveScene();
            return scene && scene->name() == "DM02_UnplannedDitching_A320";
        };
        while (inLevel() && world.time().time < kLimit) {
            const double t0 = ThreadSeconds();
            world.Step(0.02);
            const double dt = ThreadSeconds() - t0;
            total += dt;
            worst = std::max(worst, dt);
            // The first frames start the scene: the people, the navigation mesh.
            if (frames >= 2) worstRunning = std::max(worstRunning, dt);
            ++frames;
        }
        if (inLevel()) {
            state.SkipWithError("the correct run did not complete the level");
            return;
        }
        state.SetIterationTime(total);
        state.counters["times_real_time"] = world.time().time / total;
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["worst_running_frame_ms"] = worstRunning * 1e3;
        state.counters["mean_frame_ms"] = total / frames * 1e3;
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_DitchingLevelCorrectRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
