// One frame of a full cabin: 400 people (kinematic capsule triggers) walking past 400 seats,
// aisle zones and hazard volumes, every one of them moved by code each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Counts what a person hears, as the game's zones and people would react to it.
class Ears : public Component {
public:
    // Summed over all three callbacks, so an overlap that lasts ten frames goes on adding to the
    // count instead of counting once.
    int heard = 0;
    void OnTriggerEnter(Collider&) override { ++heard; }
    void OnTriggerStay(Collider&) override { ++heard; }
    void OnTriggerExit(Collider&) override { ++heard; }
};

struct Cabin {
    // 50 rows of 8 give 400 seats, and 50 * 0.8 gives a cabin 40 long; the floor, the aisle zones
    // and the wrap in Move all derive from these constants.
    static constexpr int kRows = 50;
    static constexpr int kSeatsPerRow = 8;
    static constexpr float kPitch = 0.8f;

    World world;
    // Runs parallel to seats: people[i] starts at seats[i], and Move relies on that pairing. The
    // transforms belong to objects in world.
    std::vector<Transform*> people;
    std::vector<Vector3> seats;

    Cabin() {
        int person = Layers::NameToLayer("Person"), zones = Layers::NameToLayer("AudioZones");
        auto* floor = world.CreateGameObject("Floor");
        // Centred 0.1 below zero with a thickness of 0.2, so the walking surface is exactly y = 0.
        // In z it runs from -2 to 42, two beyond the cabin length at each end.
        floor->transform().SetPosition({0, -0.1f, kRows * kPitch / 2});
        floor->AddComponent<BoxCollider>()->size = {8, 0.2f, kRows * kPitch + 4};

        for (int r = 0; r < kRows; ++r)
            for (int s = 0; s < kSeatsPerRow; ++s) {
                // Two aisles, at x = -1.25 and 1.25.
                float x = (s < 2 ? -2.75f : s < 6 ? -0.75f : 1.75f) + float(s < 2 ? s : s < 6 ? s - 2 : s - 6) * 0.5f;
                // Half the seat's height of 0.5, so the box stands on the floor. For s = 3 the x
                // above is -0.75 + 1 * 0.5 = -0.25.
                Vector3 at{x, 0.25f, float(r) * kPitch};
                seats.push_back(at);
                auto* seat = world.CreateGameObject("Seat");
                seat->transform().SetPosition(at);
                seat->AddComponent<BoxCollider>()->size = {0.45f, 0.5f, 0.45f};
            }
        for (int i = 0; i < 16; ++i) {
            auto* zone = world.CreateGameObject("Aisle");
            zone->SetLayer(zones);
            // Eight zones per aisle, each 5 long and placed every 5, so neighbours touch without a
            // gap. i / 2 is a whole-number division on purpose: zones 6 and 7 both lie at z = 15,
            // one in each aisle.
            zone->transform().SetPosition({i % 2 ? 1.25f : -1.25f, 1, float(i / 2) * kRows * kPitch / 8});
            auto* box = zone->AddComponent<BoxCollider>();
            box->size = {0.6f, 2, kRows * kPitch / 8};
            box->isTrigger = true;
            zone->AddComponent<Ears>();
        }
        for (int i = 0; i < 10; ++i) {
            auto* smoke = world.CreateGameObject("Smoke");
            // The boxes span y 1.4 to 2.2, so they reach the top 0.4 of a person 1.8 tall. At 3
            // deep and 4 apart they leave gaps of 1, which makes walkers enter and leave them.
            smoke->transform().SetPosition({0, 1.8f, float(i) * 4});
            auto* box = smoke->AddComponent<BoxCollider>();
            box->size = {6, 0.8f, 3};
            box->isTrigger = true;
        }
        for (const Vector3& seat : seats) {
            auto* p = world.CreateGameObject("Passenger");
            p->SetLayer(person);
            p->AddComponent<Rigidbody>()->isKinematic = true;
            auto* capsule = p->AddComponent<CapsuleCollider>();
            // Half the height, which puts the capsule's lower end at the object's origin, on the
            // floor.
            capsule->center = {0, 0.9f, 0};
            capsule->radius = 0.25f;
            capsule->height = 1.8f;
            capsule->isTrigger = true;
            p->AddComponent<Ears>();
            p->transform().SetPosition({seat.x, 0, seat.z});
            people.push_back(&p->transform());
        }
        // These warm-up frames keep the first contacts out of the timing, but the Ears already
        // count during them.
        for (int i = 0; i < 3; ++i) world.Step(0.02);
    }

    // Everyone shuffles forward and sways sideways, wrapping round at the front.
    void Move(int frame) {
        for (std::size_t i = 0; i < people.size(); ++i) {
            Vector3 seat = seats[i];
            // Each person is 0.37 s ahead of the one before, so they neither sway in step nor keep
            // their rows.
            float t = float(frame) * 0.02f + float(i) * 0.37f;
            // One frame advances z by 0.02 * 1.2 = 0.024. The sum is never negative, so fmod keeps
            // it from 0 up to just below 40: 40.5 comes back as 0.5.
            float z = std::fmod(seat.z + t * 1.2f, Cabin::kRows * Cabin::kPitch);
            people[i]->SetPosition({seat.x + 0.15f * std::sin(t * 2.0f), 0, z});
        }
    }
};

void BM_PhysicsFrame400People(benchmark::State& state) {
    // Built before the timed loop, so set-up and warm-up are not measured.
    Cabin cabin;
    int frame = 0;
    for (auto _ : state) {
        // Moving comes before the step, so the step has new positions to work on in every measured
        // frame.
        cabin.Move(++frame);
        cabin.world.Step(0.02);
    }
    long heard = 0;
    for (Ears* e : cabin.world.FindObjectsOfType<Ears>()) heard += e->heard;
    state.counters["colliders"] = double(cabin.world.Service<PhysicsWorld>().colliderCount());
    // The 3 stands for the constructor's warm-up steps, whose notices are in the sum too.
    state.counters["notices/frame"] = double(heard) / double(frame + 3);
}
BENCHMARK(BM_PhysicsFrame400People)->Unit(benchmark::kMicrosecond);

// The same frame without the physics layer: what the world's own frame costs.
void BM_FrameWithoutPhysics400People(benchmark::State& state) {
    World world;
    std::vector<Transform*> people;
    // As many objects as the cabin has seats, people, and zones with smoke (16 + 10), the floor
    // aside. None has a collider.
    for (int i = 0; i < 400 + 400 + 26; ++i) {
        auto* go = world.CreateGameObject("Thing");
        go->AddComponent<Ears>();
        people.push_back(&go->transform());
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // Only the first 400 move, matching the number of people moved in the cabin.
        for (std::size_t i = 0; i < 400; ++i) people[i]->SetPosition({0, 0, float(frame) * 0.02f});
        world.Step(0.02);
    }
}
BENCHMARK(BM_FrameWithoutPhysics400People)->Unit(benchmark::kMicrosecond);

}  // namespace
