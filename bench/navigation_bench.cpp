#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationSystem.h"

namespace {

using namespace engine;

constexpr float kFloor = 3.0f;  // cabin floor height above the ground

void Box(World& world, Vector3 center, Vector3 size) {
    auto* s = world.CreateGameObject("Walkable")->AddComponent<NavMeshSurface>();
    s->center = center;
    s->size = size;
}

// A wide-body cabin (two aisles, four door areas across) standing on a ground area.
void Cabin(World& world, std::vector<float>& doors) {
    doors = {-19.0f, -6.0f, 6.0f, 19.0f};
    for (float x : {-1.2f, 1.2f}) Box(world, {x, kFloor - 0.05f, 0}, {0.6f, 0.1f, 40});
    for (float z : doors) Box(world, {0, kFloor - 0.05f, z}, {6.0f, 0.1f, 1.2f});
    Box(world, {0, -0.05f, 0}, {40, 0.1f, 60});
}

struct Walker {
    NavMeshAgent* agent;
    Vector3 start, goal;
};

// 400 people on the move: half queue along the aisles to the nearest door, half walk
// away from the aircraft outside. Each frame does what the walking behaviours do (read
// the remaining distance and desired velocity, ramp the speed, hand the velocity back)
// and then the navigation step; whoever arrives starts over.
void BM_Navigation400Walkers(benchmark::State& state) {
    World world;
    std::vector<float> doors;
    Cabin(world, doors);
    std::vector<Walker> walkers;
    auto add = [&](Vector3 start, Vector3 goal) {
        GameObject* go = world.CreateGameObject("Person");
        go->transform().SetPosition(start);
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->stoppingDistance = 0.2f;
        walkers.push_back({agent, start, goal});
        agent->SetDestination(goal);
    };
    for (int i = 0; i < 200; ++i) {
        const float z = -19.5f + float(i / 2) * 0.39f;
        const float door = *std::min_element(doors.begin(), doors.end(), [z](float a, float b) {
            return std::fabs(a - z) < std::fabs(b - z);
        });
        add({i % 2 ? 1.2f : -1.2f, kFloor, z}, {i % 4 < 2 ? -2.8f : 2.8f, kFloor, door});
    }
    for (int i = 0; i < 200; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        const float x = side * (4.0f + float(i % 10) * 0.6f), z = -20.0f + float(i / 10) * 2.0f;
        add({x, 0, z}, {std::clamp(x * 4.0f, -19.0f, 19.0f), 0, std::clamp(z * 1.4f, -29.0f, 29.0f)});
    }
    NavigationSystem& nav = world.Service<NavigationSystem>();
    for (auto _ : state) {
        for (Walker& w : walkers) {
            NavMeshAgent& a = *w.agent;
            if (a.remainingDistance() <= a.stoppingDistance) {
                a.Warp(w.start);
                a.SetDestination(w.goal);
            }
            a.speed = std::min(std::max(a.speed, 0.8f) + 0.02f * 1.5f, 1.6f);
            a.SetVelocity(a.desiredVelocity());
        }
        nav.Update(0.02f);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(walkers.size()));
}
BENCHMARK(BM_Navigation400Walkers)->Unit(benchmark::kMicrosecond);

// Building the mesh of that cabin and its ground, as a scene activation does. The tiles
// are built on every core: the wall time is what a load waits, the process's CPU time what
// the build costs.
void BM_NavMeshBuildCabin(benchmark::State& state) {
    World world;
    std::vector<float> doors;
    Cabin(world, doors);
    NavigationSystem& nav = world.Service<NavigationSystem>();
    for (auto _ : state) nav.Rebuild();
}
BENCHMARK(BM_NavMeshBuildCabin)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
