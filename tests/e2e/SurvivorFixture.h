#pragma once
// Level 4 (scene "DM04_Survivor") loaded whole and stepped in 20 ms frames, with or without
// an input script from tests/e2e/inputs/dm04_survivor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/SMForA320Survivor.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

class SurvivorLevel : public ::testing::Test {
protected:
    static std::string InputScriptText(const std::string& name) {
        const char* assets = std::getenv("CABINDRILL_ASSETS");
        std::filesystem::path file = std::filesystem::path(assets ? assets : "assets") / ".." / "tests" / "e2e" /
                                     "inputs" / "dm04_survivor" / (name + ".input");
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void SetUp() override { engine::Settings::DeleteAll(); }
    void Load(const std::string& inputName = "") {
        if (!inputName.empty()) {
            std::string text = InputScriptText(inputName), error;
            ASSERT_FALSE(text.empty()) << "no input script " << inputName;
            auto parsed = engine::InputScript::Parse(text, inputName + ".input", error);
            ASSERT_TRUE(parsed) << error;
            world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*parsed));
        }
        ASSERT_TRUE(world.scenes().LoadScene("DM04_Survivor"));
        Step();
        level = SimulationManager::simulationManagerInstance.As<SMForA320Survivor>().get();
        ASSERT_TRUE(level);
        user = level->userPassenger.get();
        controls = world.Find("MaleUser")->GetComponent<DunmereUserControlsNew>();
        logger = DunmereLogger::loggerInstance.get();
        manager = DunmereErrorManager::errorManagerInstance.get();
        ASSERT_TRUE(user && controls && logger && manager);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(0.02);
    }
    // Steps until the level time passes t (at most `limit` frames: the clock may be held).
    void RunTo(double t, int limit = 10000) {
        for (int i = 0; i < limit && level->LevelTime() <= t; ++i) Step();
    }
    // Steps until a fatal error is in hand (at most `limit` frames); the frames stepped.
    int RunUntilFatal(int limit = 10000) {
        int n = 0;
        while (!manager->fatalErrorInHand && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    void RunUntilResumed(int limit = 3000) {
        for (int i = 0; i < limit && manager->fatalErrorInHand; ++i) Step();
    }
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
    template <class Record>
    std::vector<Record*> Records() {
        std::vector<Record*> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<Record*>(e.get())) out.push_back(r);
        return out;
    }
    std::vector<FatalErrorCause> Fatals() {
        std::vector<FatalErrorCause> out;
        for (auto* r : Records<DunmereFatalErrorLogEvent>()) out.push_back(r->errorCause);
        return out;
    }
    std::vector<NonFatalErrorCause> NonFatals() {
        std::vector<NonFatalErrorCause> out;
        for (auto* r : Records<DunmereNonFatalErrorLogEventType>()) out.push_back(r->errorCause);
        return out;
    }
    std::vector<std::string> Actions() {
        std::vector<std::string> out;
        for (auto* r : Records<DunmereActionLogEvent>())
            out.push_back(r->behaviorName + (r->behaviorTarget.empty() ? "" : "/" + r->behaviorTarget));
        return out;
    }
    engine::Vector3 PlaceOf(const char* name) { return world.Find(name)->transform().position(); }

    engine::World world{4};
    SMForA320Survivor* level = nullptr;
    UserPassenger* user = nullptr;
    DunmereUserControlsNew* controls = nullptr;
    DunmereLogger* logger = nullptr;
    DunmereErrorManager* manager = nullptr;
};
