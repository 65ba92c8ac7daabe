/*
 * Times World::Step over 2500 components that each only add one to a counter, so the result is
 * nearly all engine overhead.
 */
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

class Counter : public engine::Component {
public:
    int frames = 0;

protected:
    void Update() override { ++frames; }
};

// The engine's own overhead: one headless frame with 500 objects of 5 components.
void BM_FrameWith500Objects(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 500; ++i) {
        auto* go = world.CreateGameObject("Object" + std::to_string(i));
        for (int k = 0; k < 5; ++k) go->AddComponent<Counter>();
    }
    // One untimed step keeps first-frame work out of the measurement.
    world.Step(0.02);
    for (auto _ : state) world.Step(0.02);
    // An item is a whole frame, not a component update.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWith500Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
