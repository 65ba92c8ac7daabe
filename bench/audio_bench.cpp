#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"

namespace {

// A clip is decoded whole on the frame that first loads it (an advice line, a crew cue):
// what that costs for the committed voice lines, a short one and the longest.
void BM_DecodeClip(benchmark::State& state, const char* path) {
    auto file = engine::Resources::Locate(path, {".ogg"});
    if (!file) return state.SkipWithError("clip not found");
    std::ifstream in(*file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    float seconds = 0;
    for (auto _ : state) {
        auto clip = engine::AudioClip::Decode(path, std::as_bytes(std::span(raw)), error);
        if (!clip) return state.SkipWithError(error.c_str());
        seconds = clip->length();
        benchmark::DoNotOptimize(clip);
    }
    state.counters["clip_s"] = seconds;
}
BENCHMARK_CAPTURE(BM_DecodeClip, advice, "Sounds/DunmereSounds/LV5/English/GP7")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeClip, announcement, "Sounds/PASystemMessages/EvacuationFAWater")->Unit(benchmark::kMillisecond);

}  // namespace
