// Level 6 ("DM06_CabinSmoke") played well, headless in 20 ms frames, as fast as it goes: the
// correct run's input from the start to the end of the level, out over the wing and away to
// the safe area (the frame that asks for the debriefing). Reported as the multiple of real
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
#include "game/runtime/SimulationManagerForDunmere.h"

namespace {

void CabinSmokeCorrectRun(benchmark::State& state) {
    engine::LogCapture quiet;
    const auto input = std::filesystem::path(CABINDRILL_BENCH_INPUTS) / "dm06_cabinsmoke" / "correct.input";
    constexpr double kLimit = 130.0;  // seconds; the run ends near 110 s
    for (auto _ : state) {
        engine::Settings::DeleteAll();
        engine::World world(6);
        if (!engine::InstallInputScript(world, input) || !world.scenes().LoadScene("DM06_CabinSmoke")) {
            state.SkipWithError("level 6 did not load");
            return;
        }
        double worst = 0, total = 0, worstAt = 0;
        const auto& loads = world.scenes().loadRequests();
        auto ended = [&] { return !loads.empty() && loads.back() == SimulationManagerForDunmere::kDebriefingScene; };
        int frames = 0;
        for (; frames < int(kLimit / 0.02) && !ended(); ++frames) {
            auto t0 = std::chrono::steady_clock::now();
            world.Step(0.02);
            double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (dt > worst) worstAt = frames * 0.02;
            worst = std::max(worst, dt);
            total += dt;
        }
        if (!ended()) {
            state.SkipWithError("level 6 did not end");
            return;
        }
        state.SetIterationTime(total);
        state.counters["simulated_s"] = frames * 0.02;
        state.counters["times_real_time"] = frames * 0.02 / total;
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["worst_frame_at_s"] = worstAt;
    }
}
BENCHMARK(CabinSmokeCorrectRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
