// Level 5, the rejected take-off: its correct play-through (see LevelRun.h).
#include "LevelRun.h"

namespace {

void BM_RejectedTakeOffCleanRun(benchmark::State& state) {
    bench::PlayCorrectRun(state, {"DM05_RejectedTakeOff", "dm05_rejectedtakeoff", 5, 200.0});
}
BENCHMARK(BM_RejectedTakeOffCleanRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
