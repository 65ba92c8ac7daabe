// Level 2, the A320 ditching: its correct play-through (see LevelRun.h).
#include "LevelRun.h"

namespace {

void BM_DitchingLevelCorrectRun(benchmark::State& state) {
    // The correct run sits on the raft at about 126 s.
    bench::PlayCorrectRun(state, {"DM02_UnplannedDitching_A320", "dm02_unplannedditching_a320", 2, 140.0});
}
BENCHMARK(BM_DitchingLevelCorrectRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
