// Level 4, the crash landing: its correct play-through (see LevelRun.h).
#include "LevelRun.h"

namespace {

void BM_SurvivorCorrectPlayThrough(benchmark::State& state) {
    // The correct run asks for the debriefing at about 91 s.
    bench::PlayCorrectRun(state, {"DM04_Survivor", "dm04_survivor", 1, 120.0});
}
BENCHMARK(BM_SurvivorCorrectPlayThrough)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
