#pragma once
// Level 1 (scene "DM01_Overrun_777") played headless in 20 ms frames from the input scripts
// under tests/e2e/inputs/dm01_overrun_777, as a player would press.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/levels/SMFor777OverrunDM5.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

class Overrun777Play {
public:
    static std::string InputPath(const std::string& name) {
        return (engine::Resources::Root() / ".." / "tests" / "e2e" / "inputs" / "dm01_overrun_777" / (name + ".input"))
            .string();
    }

    // Loads the level with the named input script (none: no input).
    bool Load(const std::string& input = "") {
        engine::Settings::DeleteAll();
        if (!input.empty()) {
            std::string error;
            auto script = engine::InputScript::Load(InputPath(input), error);
            if (!script) {
                ADD_FAILURE() << error;
                return false;
            }
            world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*script));
        }
        if (!world.scenes().LoadScene("DM01_Overrun_777")) return false;
        Step();
        level = SimulationManager::simulationManagerInstance.As<SMFor777OverrunDM5>().get();
        if (!level) return false;
        user = level->userPassenger.get();
        logger = DunmereLogger::loggerInstance.get();
        manager = DunmereErrorManager::errorManagerInstance.get();
        controls = user ? user->gameObject().GetComponent<DunmereUserControlsNew>() : nullptr;
        return user && logger && manager && controls;
    }
    // Plays the named script from now on as if its clock read `scriptTime` now: the same
    // presses, shifted to follow a resume.
    bool ContinueWith(const std::string& name, double scriptTime) {
        std::ifstream in(InputPath(name));
        std::stringstream text;
        const double now = engine::Time::timeAsDouble(), shift = now - scriptTime;
        const std::regex at(R"(^(\s*at\s+)([0-9.]+)(.*)$)"), range(R"(^(\s*)([0-9.]+)-([0-9.]+)(.*)$)");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            // What the correct run did before that moment is done already.
            if (std::regex_match(line, m, at)) {
                if (std::stod(m[2]) < scriptTime) continue;
                line = m[1].str() + std::to_string(std::stod(m[2]) + shift) + m[3].str();
            } else if (std::regex_match(line, m, range)) {
                if (std::stod(m[3]) <= scriptTime) continue;
                line = m[1].str() + std::to_string(std::max(now, std::stod(m[2]) + shift)) + "-" +
                       std::to_string(std::stod(m[3]) + shift) + m[4].str();
            }
            text << line << "\n";
        }
        std::string error;
        auto script = engine::InputScript::Parse(text.str(), name, error);
        if (!script) {
            ADD_FAILURE() << error;
            return false;
        }
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(*script));
        return true;
    }
    // Steps until the fatal error now in hand has been resumed from.
    bool RunUntilResumed(double seconds = 30) {
        if (!RunUntil([&] { return manager->fatalErrorInHand; }, seconds)) return false;
        return RunUntil([&] { return !manager->fatalErrorInHand; }, seconds);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Step(0.02);
            if (!level || SimulationManager::simulationManagerInstance.get() != level) continue;
            Watch();
        }
    }
    // Steps until `done` holds or `seconds` of world time have passed; whether it held.
    template <class F>
    bool RunUntil(F done, double seconds) {
        const double end = engine::Time::timeAsDouble() + seconds;
        while (engine::Time::timeAsDouble() < end) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // The level scene still runs (the debriefing has not replaced it).
    bool InLevel() const { return SimulationManager::simulationManagerInstance.get() == level; }

    // The causes of the records of one kind, in order.
    template <class Record>
    auto Causes() const {
        std::vector<decltype(Record::errorCause)> causes;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<Record*>(e.get())) causes.push_back(r->errorCause);
        return causes;
    }
    std::vector<FatalErrorCause> Fatal() const { return Causes<DunmereFatalErrorLogEvent>(); }
    std::vector<NonFatalErrorCause> NonFatal() const { return Causes<DunmereNonFatalErrorLogEventType>(); }

    engine::World world{1};
    SMFor777OverrunDM5* level = nullptr;
    UserPassenger* user = nullptr;
    DunmereLogger* logger = nullptr;
    DunmereErrorManager* manager = nullptr;
    DunmereUserControlsNew* controls = nullptr;
    // What the run showed: the level time of each fatal record and of each resume, the
    // fastest clock.
    std::vector<double> resumedAt, raisedAt;
    float fastestClock = 0.0f;
    bool wasInHand = false;

private:
    void Watch() {
        if (std::size_t n = Fatal().size(); n != raisedAt.size()) raisedAt.resize(n, level->LevelTime());
        fastestClock = std::max(fastestClock, level->simulationClockSpeed);
        if (wasInHand && !manager->fatalErrorInHand) resumedAt.push_back(level->LevelTime());
        wasInHand = manager->fatalErrorInHand;
    }
};
