// Level 6, the cabin smoke: its correct play-through (see LevelRun.h).
#include "LevelRun.h"

namespace {

void CabinSmokeCorrectRun(benchmark::State& state) {
    // The correct run ends near 110 s.
    bench::PlayCorrectRun(state, {"DM06_CabinSmoke", "dm06_cabinsmoke", 6, 130.0});
}
BENCHMARK(CabinSmokeCorrectRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
