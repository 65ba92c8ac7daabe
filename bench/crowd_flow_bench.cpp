// A dense one-way queue: 400 people packed on a 3.7 m wide floor walk to an exit line, once
// with our crowd (agents driven as the walking behaviours drive them) and once with
// Detour's own crowd on the same mesh with the same avoidance settings. Whoever crosses the
// line is out and leaves the crowd. Reported: people out per second of simulated time
// (from the start to the last one out), their mean net progress toward the line, and the
// processor time per 20 ms frame (the iteration time; the worst frame too).
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationSystem.h"

namespace {

using namespace engine;

constexpr int kPeople = 400;
constexpr float kWidth = 3.7f;
constexpr float kRear = -40.0f, kFront = 30.0f;  // the floor's ends
constexpr float kLine = 20.0f;                   // out past this
constexpr float kSpeed = 1.5f, kRadius = 0.2f, kHeight = 1.8f, kAcceleration = 8.0f;
// The limit is in simulated seconds and stops a jammed queue after about 30,000 frames.
constexpr float kDt = 0.02f, kLimit = 600.0f;

// Processor time of the calling thread only: waiting and other threads' work are not counted.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Eight abreast, ranks 0.5 m apart (0.4 m wide people), the front rank 2 m short of the line.
Vector3 StartOf(int i) {
    const int across = 8;
    // Columns run from x = -1.6 to 1.6, 0.25 m in from each edge. The seven gaps are about 0.46 m,
    // so people 0.4 m wide start without overlapping.
    const float x = -kWidth / 2 + 0.25f + float(i % across) * (kWidth - 0.5f) / float(across - 1);
    // 400 people make 50 ranks, from z = 18 down to -6.5, well clear of the rear end at -40.
    return {x, 0, kLine - 2.0f - float(i / across) * 0.5f};
}
// The goal keeps each person's own column and lies at z = 29, 9 m past the line, so that slowing
// down on arrival doesn't affect the crossing.
Vector3 GoalOf(int i) { return {StartOf(i).x, 0, kFront - 1.0f}; }

void Floor(World& world) {
    auto* s = world.CreateGameObject("Floor")->AddComponent<NavMeshSurface>();
    // A box 0.1 m thick centred at -0.05 has its top at y = 0, the height people start from.
    s->center = {0, -0.05f, (kRear + kFront) / 2};
    s->size = {kWidth, 0.1f, kFront - kRear};
}

// Both benchmarks collect their results here, so their counters are worked out in the same way and
// can be compared.
struct Flow {
    int out = 0;
    double simulated = 0, lastOut = 0, progress = 0;  // progress: each one's mean speed to the line, summed
    double cost = 0, worst = 0;
    int frames = 0;
    // Takes processor seconds, not the simulated step.
    void Frame(double dt) {
        ++frames;
        cost += dt;
        worst = std::max(worst, dt);
    }
    void Report(benchmark::State& state) const {
        // The iteration time is the mean per frame, not the whole run.
        state.SetIterationTime(frames ? cost / frames : 0.0);
        state.counters["out"] = out;
        // Divides by the time of the last crossing, so if some never get out, the wait up to the
        // limit doesn't lower the rate. The out counter shows how many made it.
        state.counters["out_per_s"] = lastOut > 0 ? out / lastOut : 0.0;
        state.counters["last_out_s"] = lastOut;
        // Averaged over those who crossed; anyone still inside adds nothing.
        state.counters["net_progress_m_s"] = out ? progress / out : 0.0;
        state.counters["worst_frame_ms"] = worst * 1e3;
    }
};

void BM_CrowdFlowOurs(benchmark::State& state) {
    for (auto _ : state) {
        World world;
        Floor(world);
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < kPeople; ++i) {
            GameObject* go = world.CreateGameObject("Person");
            go->transform().SetPosition(StartOf(i));
            auto* a = go->AddComponent<NavMeshAgent>();
            a->radius = kRadius;
            a->height = kHeight;
            a->acceleration = kAcceleration;
            a->stoppingDistance = 0.2f;
            a->SetDestination(GoalOf(i));
            agents.push_back(a);
        }
        NavigationSystem& nav = world.Service<NavigationSystem>();
        Flow flow;
        std::vector<float> from(kPeople);
        for (int i = 0; i < kPeople; ++i) from[std::size_t(i)] = StartOf(i).z;
        while (flow.out < kPeople && flow.simulated < kLimit) {
            // The timed part includes driving the agents as well as the navigation update, but not
            // the crossing check below.
            double t0 = ThreadSeconds();
            for (NavMeshAgent*& a : agents) {
                if (!a) continue;
                // Speed rises by 0.03 m/s a frame from at least 0.8 and stops at 1.5, so a walker
                // at 0.8 needs 24 frames to reach full speed.
                a->speed = std::min(std::max(a->speed, 0.8f) + kDt * 1.5f, kSpeed);
                a->SetVelocity(a->desiredVelocity());
            }
            nav.Update(kDt);
            flow.Frame(ThreadSeconds() - t0);
            flow.simulated += kDt;
            for (std::size_t i = 0; i < agents.size(); ++i)
                if (NavMeshAgent* a = agents[i]; a && a->transform().position().z > kLine) {
                    // Net speed from start to line: someone from the front rank at z = 18 who is
                    // out after 2 s adds 1 m/s. Simulated time has already been advanced, so it is
                    // never zero here.
                    flow.progress += (kLine - from[i]) / flow.simulated;
                    a->gameObject().SetActive(false);
                    // The slot is cleared rather than erased, so indexes still match the start
                    // positions and nobody is counted twice.
                    agents[i] = nullptr;
                    ++flow.out;
                    flow.lastOut = flow.simulated;
                }
        }
        flow.Report(state);
    }
}
// Manual time makes the benchmark use the value set in Report. One iteration is already a complete
// run of the queue.
BENCHMARK(BM_CrowdFlowOurs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_CrowdFlowDetour(benchmark::State& state) {
    for (auto _ : state) {
        World world;
        Floor(world);
        NavigationSystem& nav = world.Service<NavigationSystem>();
        const NavMesh* mesh = nav.navMesh();
        if (!mesh) {
            state.SkipWithError("no navigation mesh");
            return;
        }
        // Detour hands out a raw pointer, so each way out below this point has to free it.
        dtCrowd* crowd = dtAllocCrowd();
        crowd->init(kPeople, kRadius, mesh->mesh());
        // The avoidance our crowd samples with (engine/navigation/NavCrowd.cpp).
        dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
        // The changes start from the crowd's own settings in slot 0 and go back into that slot,
        // which the agents select through obstacleAvoidanceType.
        avoid.velBias = 0.5f;
        avoid.weightDesVel = 2.0f;
        avoid.weightCurVel = 0.75f;
        avoid.weightSide = 0.75f;
        avoid.weightToi = 2.5f;
        avoid.horizTime = 2.5f;
        avoid.gridSize = 33;
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &avoid);
        dtCrowdAgentParams p{};
        p.radius = kRadius;
        p.height = kHeight;
        p.maxAcceleration = kAcceleration;
        p.maxSpeed = kSpeed;
        // Written in radii: neighbours are looked for within 2.4 m, and the path is shortened over
        // up to 6 m.
        p.collisionQueryRange = kRadius * 12.0f;
        p.pathOptimizationRange = kRadius * 30.0f;
        p.separationWeight = 2.0f;
        // The separation weight and the avoidance type take effect only with their flags set here.
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 0;
        const float extents[3] = {1.0f, 2.0f, 1.0f};
        std::vector<int> ids;
        std::vector<float> from;
        for (int i = 0; i < kPeople; ++i) {
            Vector3 s = StartOf(i), g = GoalOf(i);
            const float start[3] = {s.x, s.y, s.z}, goal[3] = {g.x, g.y, g.z};
            int id = crowd->addAgent(start, &p);
            dtPolyRef ref = 0;
            float onMesh[3];
            // A move request needs a polygon and a point on it, so the goal is first snapped to
            // the mesh. The reference stays 0 if no polygon lies within the search box.
            mesh->query()->findNearestPoly(goal, extents, crowd->getFilter(0), &ref, onMesh);
            if (id < 0 || !ref) {
                state.SkipWithError("an agent could not be placed");
                dtFreeCrowd(crowd);
                return;
            }
            crowd->requestMoveTarget(id, ref, onMesh);
            ids.push_back(id);
            from.push_back(s.z);
        }
        Flow flow;
        while (flow.out < kPeople && flow.simulated < kLimit) {
            double t0 = ThreadSeconds();
            // Detour steers its agents itself, so this call is the whole timed part; there is no
            // driving loop as in the other benchmark.
            crowd->update(kDt, nullptr);
            flow.Frame(ThreadSeconds() - t0);
            flow.simulated += kDt;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] >= 0 && crowd->getAgent(ids[i])->npos[2] > kLine) {
                    flow.progress += (kLine - from[i]) / flow.simulated;
                    crowd->removeAgent(ids[i]);
                    // Detour can hand a removed agent's index out again, so -1 marks this person
                    // as gone and keeps the slot in line with the start positions.
                    ids[i] = -1;
                    ++flow.out;
                    flow.lastOut = flow.simulated;
                }
        }
        dtFreeCrowd(crowd);
        flow.Report(state);
    }
}
BENCHMARK(BM_CrowdFlowDetour)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
