// Cabin queries over the largest cabin, asked from every seat as the people re-plan.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"

namespace {

// The Boeing 777-300ER scene and its cabin model; null (and the benchmark skipped) without it.
std::unique_ptr<Airplane> Load777(engine::World& world, benchmark::State& state) {
    // On failure the state is already marked as skipped; callers must still return on null, since
    // they use the airplane before their timed loop.
    if (!world.scenes().LoadScene("Boeing777300ER")) {
        state.SkipWithError("no Boeing777300ER scene");
        return nullptr;
    }
    return std::make_unique<Airplane>(Schemas::AircraftModelType::Boeing777300ER);
}

void BM_ClosestUsableExitFromEverySeat777(benchmark::State& state) {
    engine::World world;
    auto plane = Load777(world, state);
    if (!plane) return;
    // Positions are gathered before timing starts, so the loop measures the exit search without
    // the seat and transform lookups.
    std::vector<engine::Vector3> seats;
    for (const SeatRef& s : plane->GetAllSeats()) seats.push_back(s->gameObject->transform().position());
    // Two exits are ruled out, so the search has to deal with a list that isn't empty.
    const std::vector<std::string> unusable = {"4R", "2L"};
    for (auto _ : state)
        for (const engine::Vector3& p : seats) benchmark::DoNotOptimize(plane->FindClosestUsableExit(p, unusable));
    // One item is one seat's query, so the reported rate doesn't depend on the cabin's size.
    state.SetItemsProcessed(state.iterations() * std::int64_t(seats.size()));
    state.counters["seats"] = double(seats.size());
}
BENCHMARK(BM_ClosestUsableExitFromEverySeat777)->Unit(benchmark::kMicrosecond);

void BM_ClosestSeatAndAisleLockFromEverySeat777(benchmark::State& state) {
    // Declared before the airplane, the world is destroyed after it.
    engine::World world;
    auto plane = Load777(world, state);
    if (!plane) return;
    std::vector<SeatRef> seats = plane->GetAllSeats();
    for (auto _ : state)
        for (const SeatRef& s : seats) {
            // Unlike the exit benchmark, this reads the seat's position inside the timed loop, so
            // that lookup is part of the cost.
            benchmark::DoNotOptimize(plane->GetSeatClosestToPosition(s->gameObject->transform().position()));
            benchmark::DoNotOptimize(plane->IsAisleNearSeatFree(s.get()));
        }
    // An item here covers both queries for a seat.
    state.SetItemsProcessed(state.iterations() * std::int64_t(seats.size()));
}
BENCHMARK(BM_ClosestSeatAndAisleLockFromEverySeat777)->Unit(benchmark::kMicrosecond);

}  // namespace
