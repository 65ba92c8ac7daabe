#pragma once
// Drives a whole cabin out of its seats (the scenes "Evacuation<Model>"): every passenger
// but the player stands up, side-steps to the aisle seat of its row, steps into the aisle
// and walks to the "AislePlace" of its nearest exit; whoever arrives leaves the cabin (as
// through the door), so the queue behind moves up. Shared by the whole-cabin tests and the
// walking benchmark.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/behaviours/MoveOnAisleBehavior.h"
#include "game/cabin/Airplane.h"
#include "game/common/Utils.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"

class CabinEvacuation {
public:
    struct Walker {
        engine::Handle<Passenger> person;
        int stage = 0;  // 0 seated, 1 standing, 2 at the aisle seat, 3 in the aisle, 4 walking, 5 arrived
        std::string exit;
        float arrivedAt = -1.0f;
        float arrivalDistance = 0.0f;  // floor distance to the exit's "AislePlace" on arrival
        bool leftTheMesh = false;      // was off the navigation mesh while walking
        // The walk and its agent, found once: looking them up every frame for every walker
        // cost the walking benchmark more than some of the systems it measures.
        engine::Handle<MoveOnAisleBehavior> walk;
        engine::Handle<engine::NavMeshAgent> agent;
    };

    explicit CabinEvacuation(engine::World& world) : world_(world) {}

    // Loads the scene and lets everybody settle; false when it made nobody.
    bool Load(const std::string& scene) {
        if (!world_.scenes().LoadScene(scene)) return false;
        for (int i = 0; i < 60; ++i) world_.Step(0.02);
        sm_ = SimulationManager::simulationManagerInstance.get();
        if (!sm_ || !sm_->airplane) return false;
        for (auto& h : sm_->passengers)
            if (Passenger* p = h.get(); p && !dynamic_cast<UserPassenger*>(p) && p->currentSeat)
                walkers.emplace_back().person = h;
        return !walkers.empty();
    }

    // One frame: the next step for everybody whose last one is over, then the world.
    void Step() {
        for (Walker& w : walkers) Advance(w);
        world_.Step(0.02);
        time += 0.02f;
    }

    // Steps until everybody has arrived or `seconds` have passed; true when all arrived.
    bool Run(float seconds) {
        while (time < seconds) {
            Step();
            if (Arrived() == int(walkers.size())) return true;
        }
        return false;
    }

    int Arrived() const {
        int n = 0;
        for (const Walker& w : walkers) n += w.stage == 5;
        return n;
    }
    int Walking() const {
        int n = 0;
        for (const Walker& w : walkers) n += w.stage == 4;
        return n;
    }

    std::vector<Walker> walkers;
    float time = 0.0f;

private:
    void Advance(Walker& w) {
        Passenger* p = w.person.get();
        if (!p || w.stage == 5) return;
        if (w.stage == 4) {
            if (!w.walk) {
                w.walk = p->gameObject().GetComponent<MoveOnAisleBehavior>();
                w.agent = p->gameObject().GetComponent<engine::NavMeshAgent>();
            }
            if (MoveOnAisleBehavior* walk = w.walk.get()) {
                engine::NavMeshAgent* agent = w.agent.get();
                if (agent && agent->enabled() && walk->currentDestination && !agent->isOnNavMesh()) w.leftTheMesh = true;
                if (walk->completed) {
                    engine::GameObject* place = walk->targetDestination.get();
                    w.arrivalDistance = Utils::FloorDistance(p->transform().position(), place->transform().position());
                    w.arrivedAt = time;
                    w.stage = 5;
                    // Out through the door.
                    world_.Destroy(&p->gameObject());
                }
            }
            return;
        }
        if (p->MainBehaviorName() != "Idle") return;
        if (w.stage == 0) return Ask(w, 1, "StandUp");
        if (w.stage == 1) {
            if (std::optional<std::string> side = TowardAisle(*p)) return Ask(w, 1, "SideStep", *side);
            w.stage = 2;
        }
        if (w.stage == 2) return Ask(w, 3, "StepOnAisle");
        w.exit = sm_->airplane->FindClosestUsableExit(p->transform().position(), p->unusableExits);
        Ask(w, 4, "MoveOnAisle", w.exit);
    }

    // The side of the next seat toward the aisle, none on the aisle seat.
    static std::optional<std::string> TowardAisle(const Person& p) {
        bool right = p.IsOnLeftSeat() || p.IsOnCentralSeatCloserToRight();
        SeatRef next = right ? p.GetSeatOnRight() : p.GetSeatOnLeft();
        if (!next) return std::nullopt;
        return std::string(right ? "Right" : "Left");
    }

    void Ask(Walker& w, int stage, const std::string& name, const std::string& target = "") {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        if (!target.empty()) r->Target = target;
        w.person->SetTrackBehavior(r);
        w.stage = stage;
    }

    engine::World& world_;
    SimulationManager* sm_ = nullptr;
};
