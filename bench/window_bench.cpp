// The desktop window's frame with the full Boeing 777-300ER cabin at 1280 x 720: every
// seat taken and everybody idle ("RuntimeBench777"), and the evacuation with everybody
// walking ("EvacuationBoeing777300ER"). Needs a display (run under tools/with-display
// for Mesa's software renderer); without one the benchmarks skip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopSession.h"
#include "engine/desktop/SceneDrawables.h"
#include "engine/desktop/SceneRenderer.h"
#include "engine/render/RenderWorld.h"

namespace {

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
// Processor time of every thread but this one: the software rasteriser's, which shade
// the pixels. Less swayed by a busy machine than the frame's wall-clock time.
double OtherThreadsCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// The whole frame (step, drawing, swap) or the drawing alone, after `settle` frames. With
// CABINDRILL_SHOTS naming a folder, the last frame drawn is saved there to be looked at;
// CABINDRILL_DRAW_ALL=1 draws what the furniture hides too, as the window did before it
// left that out.
void WindowFrame(benchmark::State& state, const char* scene, int settle, bool drawOnly) {
    engine::LogCapture quiet;
    engine::World world(1);
    std::string error;
    engine::WindowOptions options;
    options.vsync = false;
    std::unique_ptr<engine::DesktopSession> desktop = engine::DesktopSession::Open(world, options, error);
    if (!desktop) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    if (const char* all = std::getenv("CABINDRILL_DRAW_ALL"); all && std::string(all) == "1")
        desktop->scene().SetOcclusionCulling(false);
    if (!world.scenes().LoadScene(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (int i = 0; i < settle; ++i) {
        world.Step(0.02);
        desktop->PollEvents();
        desktop->Draw();
        desktop->Show();
    }
    const double othersBefore = OtherThreadsCpuSeconds();
    for (auto _ : state) {
        if (drawOnly) state.PauseTiming();
        desktop->PollEvents();
        world.Step(0.02);
        if (drawOnly) state.ResumeTiming();
        desktop->Draw();
        desktop->Show();
    }
    const double others = OtherThreadsCpuSeconds() - othersBefore;
    if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
        desktop->Draw();
        desktop->SaveScreenshot(std::string(dir) + "/window-" + scene + ".png", error);
    }
    const engine::SceneRenderer::Stats& s = desktop->scene().stats();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Per frame, in milliseconds.
    state.counters["rasterCpu"] = 1e3 * others / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["draws"] = s.drawCalls;
    state.counters["instances"] = double(s.instances);
    state.counters["triangles"] = double(s.triangles);
    state.counters["occluded"] = double(s.occluded);
}

void BM_WindowFrameSeated777(benchmark::State& state) { WindowFrame(state, "RuntimeBench777", 100, false); }
void BM_WindowDrawSeated777(benchmark::State& state) { WindowFrame(state, "RuntimeBench777", 100, true); }
// Two seconds in, the evacuation has everybody on the move.
void BM_WindowFrameWalking777(benchmark::State& state) { WindowFrame(state, "EvacuationBoeing777300ER", 300, false); }
void BM_WindowDrawWalking777(benchmark::State& state) { WindowFrame(state, "EvacuationBoeing777300ER", 300, true); }

// What the window collects of a frame (placements, bone matrices), without drawing it:
// this part needs no display.
void CollectFrame(benchmark::State& state, const char* scene, int settle) {
    engine::LogCapture quiet;
    engine::World world(1);
    if (!world.scenes().LoadScene(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    engine::SceneDrawables drawables;
    for (int i = 0; i < settle; ++i) world.Step(0.02);
    for (auto _ : state) {
        state.PauseTiming();
        world.Step(0.02);
        state.ResumeTiming();
        benchmark::DoNotOptimize(drawables.Collect(world.Service<engine::RenderWorld>()).size());
    }
}

void BM_WindowCollectSeated777(benchmark::State& state) { CollectFrame(state, "RuntimeBench777", 100); }
void BM_WindowCollectWalking777(benchmark::State& state) { CollectFrame(state, "EvacuationBoeing777300ER", 300); }

BENCHMARK(BM_WindowFrameSeated777)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowDrawSeated777)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowFrameWalking777)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowDrawWalking777)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowCollectSeated777)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowCollectWalking777)->Unit(benchmark::kMillisecond);

}  // namespace
