// A whole cabin walking out (scenes "Evacuation<Model>", every seat taken): every passenger
// stands up, side-steps to the aisle, steps out and walks to its nearest exit, headless in
// 20 ms frames. Reported per frame, in processor time of the simulating thread, at the peak:
// the worst one-second average of the run (the iteration time), with the single worst
// frame, the mean and the walkers then.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/CabinEvacuation.h"
#include "tests/support/FullEvacuation.h"

namespace {

// This thread's processor time in seconds: a frame's cost without the time the shared
// machine took the core away.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Per-frame processor time over a run: the worst one-second average (the peak), the worst
// single frame and the mean.
struct FrameCosts {
    std::deque<double> window;
    double windowSum = 0, peak = 0, worst = 0, total = 0;
    int frames = 0;
    bool newPeak = false;  // the last frame raised the peak

    template <class F>
    void Frame(F&& step) {
        double t0 = ThreadSeconds();
        step();
        double dt = ThreadSeconds() - t0;
        ++frames;
        total += dt;
        worst = std::max(worst, dt);
        window.push_back(dt);
        windowSum += dt;
        if (window.size() > 50) {
            windowSum -= window.front();
            window.pop_front();
        }
        newPeak = window.size() == 50 && windowSum / 50 > peak;
        if (newPeak) peak = windowSum / 50;
    }
    void Report(benchmark::State& state) const {
        state.SetIterationTime(peak);
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["mean_frame_ms"] = frames ? total / frames * 1e3 : 0.0;
    }
};

void Evacuation(benchmark::State& state, const char* scene, float seconds) {
    engine::LogCapture quiet;
    for (auto _ : state) {
        engine::World world(1);
        CabinEvacuation cabin(world);
        if (!cabin.Load(scene)) {
            state.SkipWithError("the evacuation scene made nobody");
            return;
        }
        FrameCosts costs;
        int mostWalking = 0, walkersAtPeak = 0;
        while (cabin.time < seconds && cabin.Arrived() < int(cabin.walkers.size())) {
            costs.Frame([&] { cabin.Step(); });
            int walking = cabin.Walking();
            mostWalking = std::max(mostWalking, walking);
            if (costs.newPeak) walkersAtPeak = walking;
        }
        costs.Report(state);
        state.counters["walking_at_peak"] = walkersAtPeak;
        state.counters["most_walking"] = mostWalking;
        state.counters["passengers"] = double(cabin.walkers.size());
        state.counters["arrived"] = cabin.Arrived();
        state.counters["evacuated_s"] = cabin.time;
    }
}

void BM_EvacuationFrameA320(benchmark::State& state) { Evacuation(state, "EvacuationAirbusA320", 240.0f); }
void BM_EvacuationFrame777(benchmark::State& state) { Evacuation(state, "EvacuationBoeing777300ER", 300.0f); }
BENCHMARK(BM_EvacuationFrameA320)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvacuationFrame777)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole cabin out of the aircraft on land with every exit usable (the full evacuation
// tests' runs): the per-frame costs as above, and the whole evacuation's wall time headless
// with the multiple of real time it ran at.
void FullEvacuationRun(benchmark::State& state, const char* scene, const std::vector<std::string>& exits, float seconds) {
    engine::LogCapture quiet;
    for (auto _ : state) {
        engine::World world(1);
        FullEvacuation cabin(world);
        if (!cabin.Start(scene, exits)) {
            state.SkipWithError("the evacuation scene made nobody");
            return;
        }
        FrameCosts costs;
        auto wall0 = std::chrono::steady_clock::now();
        while (cabin.time < seconds && !cabin.AllDone()) costs.Frame([&] { cabin.Step(); });
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        costs.Report(state);
        state.counters["people"] = double(cabin.leavers.size());
        state.counters["out"] = cabin.Done();
        state.counters["evacuated_s"] = cabin.time;
        state.counters["wall_s"] = wall;
        state.counters["times_real_time"] = wall > 0 ? cabin.time / wall : 0.0;
    }
}

void BM_FullEvacuationA320(benchmark::State& state) {
    FullEvacuationRun(state, "EvacuationAirbusA320", kA320Exits, 240.0f);
}
void BM_FullEvacuation777(benchmark::State& state) {
    FullEvacuationRun(state, "EvacuationBoeing777300ER", k777Exits, 300.0f);
}
BENCHMARK(BM_FullEvacuationA320)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullEvacuation777)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
