// A level's correct play-through, headless in 20 ms frames as fast as it goes, from the load
// of its scene with the input script of its end-to-end test to the frame that asks for the
// debriefing. The iteration time is the processor time of the simulating thread over those
// frames; reported with it: the run as a multiple of real time, the worst frame, and the
// worst once the scene has started (its first frames set up the people and the navigation).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "game/runtime/SimulationManagerForDunmere.h"

namespace bench {

struct LevelRun {
    const char* scene;
    const char* inputs;   // the level's folder under tests/e2e/inputs
    unsigned seed;
    double limitSeconds;  // a run still in the level by then has failed
};

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline void PlayCorrectRun(benchmark::State& state, const LevelRun& run) {
    constexpr double kFrame = 0.02;
    constexpr int kStartFrames = 2;
    engine::LogCapture quiet;
    const auto input = std::filesystem::path(CABINDRILL_BENCH_INPUTS) / run.inputs / "correct.input";
    for (auto _ : state) {
        engine::Settings::DeleteAll();
        engine::World world(run.seed);
        std::string error;
        if (!engine::InstallInputScript(world, input, &error)) return state.SkipWithError(error.c_str());
        if (!world.scenes().LoadScene(run.scene)) return state.SkipWithError("the level scene did not load");
        const auto& loads = world.scenes().loadRequests();
        auto ended = [&] { return loads.back() == SimulationManagerForDunmere::kDebriefingScene; };
        double total = 0, worst = 0, worstRunning = 0;
        int frames = 0;
        for (; frames < int(run.limitSeconds / kFrame) && !ended(); ++frames) {
            const double t0 = ThreadSeconds();
            world.Step(kFrame);
            const double dt = ThreadSeconds() - t0;
            total += dt;
            worst = std::max(worst, dt);
            if (frames >= kStartFrames) worstRunning = std::max(worstRunning, dt);
        }
        if (!ended()) return state.SkipWithError("the correct run did not complete the level");
        state.SetIterationTime(total);
        state.counters["frames"] = frames;
        state.counters["times_real_time"] = frames * kFrame / total;
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["worst_running_frame_ms"] = worstRunning * 1e3;
        state.counters["mean_frame_ms"] = total / frames * 1e3;
    }
}

}  // namespace bench
