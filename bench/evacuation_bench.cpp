// A whole cabin walking out (scenes "Evacuation<Model>", every seat taken): every passenger
// stands up, side-steps to the aisle, steps out and walks to its nearest exit, headless in
// 20 ms frames. Reported per frame, in processor time of the simulating thread, at the peak:
// the worst one-second average of the run (the iteration time), with the single worst
// frame, the mean and the walkers then.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <deque>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/CabinEvacuation.h"

namespace {

// This thread's processor time in seconds: a frame's cost without the time the shared
// machine took the core away.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Evacuation(benchmark::State& state, const char* scene, float seconds) {
    engine::LogCapture quiet;
    for (auto _ : state) {
        engine::World world(1);
        CabinEvacuation cabin(world);
        if (!cabin.Load(scene)) {
            state.SkipWithError("the evacuation scene made nobody");
            return;
        }
        std::deque<double> window;
        double windowSum = 0, peak = 0, worst = 0, total = 0;
        int frames = 0, walkersAtPeak = 0, mostWalking = 0;
        while (cabin.time < seconds && cabin.Arrived() < int(cabin.walkers.size())) {
            double t0 = ThreadSeconds();
            cabin.Step();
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
            int walking = cabin.Walking();
            mostWalking = std::max(mostWalking, walking);
            if (window.size() == 50 && windowSum / 50 > peak) {
                peak = windowSum / 50;
                walkersAtPeak = walking;
            }
        }
        state.SetIterationTime(peak);
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["mean_frame_ms"] = total / frames * 1e3;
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

}  // namespace
