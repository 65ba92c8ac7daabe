#pragma once
// Level 4 (scene "DM04_Survivor") loaded whole and stepped in 20 ms frames, with or without
// an input script from tests/e2e/inputs/dm04_survivor.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/levels/SMForA320Survivor.h"
#include "tests/e2e/LevelPlay.h"

class SurvivorLevel : public LevelPlay<SMForA320Survivor> {
protected:
    SurvivorLevel() : LevelPlay(4, "DM04_Survivor", "dm04_survivor") {}

    // Steps until a fatal error is in hand (at most `limit` frames); the frames stepped.
    int RunUntilFatal(int limit = 10000) {
        int n = 0;
        while (!manager->fatalErrorInHand && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    void RunUntilResumed(int limit = 3000) { LevelPlay::RunUntilResumed(limit); }
    // The postures the flight asks for, so that only the rule under test fires.
    void BehaveInFlight(bool mask = true, bool belt = true, bool brace = true) {
        if (mask) user->oxygenMask = world.Find("PlaneAndPlaceholders/OxygenMasks/OxygenMask (C12)");
        user->hasSeatBeltFastened = belt;
        user->isBracing = brace;
    }
    // Out of the seat after the impact, on the aisle at z, bent down so that the smoke spares it.
    void StandOnAisle(float z, float yaw = 0.0f, bool bentDown = true) {
        user->AssignSeat(nullptr);
        user->isSeated = false;
        user->isBentDown = bentDown;
        // A fresh idle: the one started on the seat keeps settling the body onto it.
        auto idle = std::make_shared<Schemas::PersonBehaviorType>();
        idle->Name = "Idle";
        user->SetUserSelectedBehavior(idle);
        Place({0, 0, z}, yaw);
    }
    // Moves the player's body; the frame in between lets the controls give it back to physics.
    void Place(engine::Vector3 at, float yaw) {
        user->transform().SetPositionAndRotation(at, engine::Quaternion::Euler(0, yaw, 0));
        if (auto* agent = user->gameObject().GetComponent<engine::NavMeshAgent>()) agent->Warp(at);
    }
    std::vector<FatalErrorCause> Fatals() const { return FatalCauses(); }
    std::vector<NonFatalErrorCause> NonFatals() const { return NonFatalCauses(); }
    std::vector<std::string> Actions() {
        std::vector<std::string> out;
        for (auto* r : Records<DunmereActionLogEvent>())
            out.push_back(r->behaviorName + (r->behaviorTarget.empty() ? "" : "/" + r->behaviorTarget));
        return out;
    }
    engine::Vector3 PlaceOf(const char* name) { return world.Find(name)->transform().position(); }
};
