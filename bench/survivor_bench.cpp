// Level 4, the crash landing (scene "DM04_Survivor"), played headless as fast as it goes from
// its correct play-through's input script, in 20 ms frames, until the debriefing is loaded. Reported: the whole run's
// processor time of the simulating thread (the iteration time), its multiple of real time,
// the single worst frame, and the worst after the first (which sets the level up).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_SurvivorCorrectPlayThrough(benchmark::State& state) {
    engine::LogCapture quiet;
    std::ifstream in(engine::Resources::Root() / ".." / "tests" / "e2e" / "inputs" / "dm04_survivor" / "correct.input");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = engine::InputScript::Parse(text.str(), "correct.input", error);
    if (!script) {
        state.SkipWithError(("the play-through's input: " + error).c_str());
        return;
    }
    constexpr double kLimit = 120;  // the level is left for the debriefing at about 91 s
    for (auto _ : state) {
        engine::World world(1);
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*script));
        if (!world.scenes().LoadScene("DM04_Survivor")) {
            state.SkipWithError("no scene DM04_Survivor");
            return;
        }
        double total = 0, worst = 0, worstPlaying = 0;
        int frames = 0;
        for (int i = 0; i < int(kLimit * 50); ++i, ++frames) {
            engine::Scene* scene = world.scenes().GetActiveScene();
            if (scene && scene->name() == "DM_Debriefing_Mobile") break;
            double t0 = ThreadSeconds();
            world.Step(0.02);
            double dt = ThreadSeconds() - t0;
            total += dt;
            worst = std::max(worst, dt);
            if (i > 0) worstPlaying = std::max(worstPlaying, dt);  // the first frame sets the level up
        }
        state.SetIterationTime(total);
        if (frames == int(kLimit * 50)) state.SkipWithError("the play-through did not complete the level");
        state.counters["played_seconds"] = frames * 0.02;
        state.counters["times_real_time"] = frames * 0.02 / total;
        state.counters["worst_frame_ms"] = worst * 1e3;
        state.counters["worst_played_frame_ms"] = worstPlaying * 1e3;
        state.counters["mean_frame_ms"] = total / frames * 1e3;
    }
}
BENCHMARK(BM_SurvivorCorrectPlayThrough)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
