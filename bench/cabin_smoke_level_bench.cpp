// Level 6 ("DM06_CabinSmoke") played well, headless in 20 ms frames, as fast as it goes: the
// correct run's input from the landing to the overwing exit. Reported as the multiple of real
// time the simulation runs at, with its worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"

namespace {

void CabinSmokeCorrectRun(benchmark::State& state) {
    engine::LogCapture quiet;
    const auto input = std::filesystem::path(CABINDRILL_BENCH_INPUTS) / "dm06_cabinsmoke" / "correct.input";
    constexpr double kSeconds = 95.0;  // the whole run up to the exit passage
    for (auto _ : state) {
        engine::Settings::DeleteAll();
        engine::World world(6);
        if (!engine::InstallInputScript(world, input) || !world.scenes().LoadScene("DM06_CabinSmoke")) {
            state.SkipWithError("level 6 did not load");
            return;
        }
        double worst = 0, total = 0;
        const int frames = int(kSeconds / 0.02);
        for (int i = 0; i < frames; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            world.Step(0.02);
            double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, dt);
            total += dt;
        }
        state.SetIterationTime(total);
        state.counters["times_real_time"] = kSeconds / total;
        state.counters["worst_frame_ms"] = worst * 1e3;
    }
}
BENCHMARK(CabinSmokeCorrectRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
