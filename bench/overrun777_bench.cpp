// Level 1, the runway overrun: its correct play-through (see LevelRun.h).
#include "LevelRun.h"

namespace {

void BM_Overrun777CorrectPlayThrough(benchmark::State& state) {
    bench::PlayCorrectRun(state, {"DM01_Overrun_777", "dm01_overrun_777", 1, 400.0});
}
BENCHMARK(BM_Overrun777CorrectPlayThrough)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
