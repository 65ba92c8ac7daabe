#pragma once
// Level 5 (scene "DM05_RejectedTakeOff") headless in 20 ms frames, with or without a
// scripted player; helpers to read what the records and the cabin show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/SMForERJ145AbortedTakeOff.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

class RejectedTakeOffLevel : public ::testing::Test {
protected:
    using Cause = DunmereErrorManager::FatalErrorCause;

    explicit RejectedTakeOffLevel(std::uint32_t seed = 5) : world(seed) {}

    void SetUp() override { engine::Settings::DeleteAll(); }

    // Loads the level; with a script name, the player plays
    // tests/e2e/inputs/dm05_rejectedtakeoff/<name>.input.
    void Load(const std::string& script = "") {
        if (!script.empty()) {
            std::string error;
            // The assets lie at the root of the source tree, beside the tests.
            auto file = engine::Resources::Root().parent_path() / "tests/e2e/inputs/dm05_rejectedtakeoff" /
                        (script + ".input");
            auto parsed = engine::InputScript::Load(file, error);
            ASSERT_TRUE(parsed) << error;
            world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*parsed));
        }
        ASSERT_TRUE(world.scenes().LoadScene("DM05_RejectedTakeOff"));
        Step();
        level = SimulationManager::simulationManagerInstance.As<SMForERJ145AbortedTakeOff>().get();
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
    // Steps until the level time passes t (at most `limit` frames: the clock may wait).
    void RunTo(double t, int limit = 10000) {
        for (int i = 0; i < limit && level->LevelTime() <= t; ++i) Step();
    }
    void Resume(int limit = 2000) {
        for (int i = 0; i < limit && manager->fatalErrorInHand; ++i) Step();
    }
    std::vector<Cause> FatalCauses() const {
        std::vector<Cause> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<DunmereFatalErrorLogEvent*>(e.get())) out.push_back(r->errorCause);
        return out;
    }
    std::vector<DunmereErrorManager::NonFatalErrorCause> NonFatalCauses() const {
        std::vector<DunmereErrorManager::NonFatalErrorCause> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<DunmereNonFatalErrorLogEventType*>(e.get())) out.push_back(r->errorCause);
        return out;
    }
    Passenger* Named(const char* name) {
        engine::GameObject* go = world.Find(name);
        return go ? go->GetComponent<Passenger>() : nullptr;
    }
    engine::Vector3 PositionOf(const char* name) { return world.Find(name)->transform().position(); }

    engine::World world;
    SMForERJ145AbortedTakeOff* level = nullptr;
    UserPassenger* user = nullptr;
    DunmereUserControlsNew* controls = nullptr;
    DunmereLogger* logger = nullptr;
    DunmereErrorManager* manager = nullptr;
};
