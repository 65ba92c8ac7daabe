// Level 3, the collision on the taxiway: its correct play-through (see LevelRun.h).
#include "LevelRun.h"

namespace {

void BM_Level3RightRun(benchmark::State& state) {
    bench::PlayCorrectRun(state, {"DM03_AFatalEncounter", "dm03_afatalencounter", 5, 400.0});
}
BENCHMARK(BM_Level3RightRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
