#pragma once
// A level scene played headless in 20 ms frames, with or without a scripted player (the input
// scripts under tests/e2e/inputs/<folder>), and what its tests read: the level's script, the
// player and the controls, the error manager and the records of the session.
//
// The debriefing that ends a level ends the level's objects with it: only the session's
// logger outlives them. Read the rest while InLevel() holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Text.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/levels/DunmereErrorManager.h"
#include "game/runtime/SimulationManagerForDunmere.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"

// An input script's text moved in time: the lines before `from` (ranges that end by then)
// left out, the others `shift` seconds later, no range starting before `notBefore`.
inline std::string ShiftedScript(const std::string& script, double from, double shift, double notBefore) {
    std::istringstream in(script);
    std::stringstream text;
    const std::regex at(R"(^(\s*at\s+)([0-9.]+)(.*)$)"), range(R"(^(\s*)([0-9.]+)-([0-9.]+)(.*)$)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, at)) {
            if (std::stod(m[2]) < from) continue;
            line = m[1].str() + std::to_string(std::stod(m[2]) + shift) + m[3].str();
        } else if (std::regex_match(line, m, range)) {
            if (std::stod(m[3]) <= from) continue;
            line = m[1].str() + std::to_string(std::max(notBefore, std::stod(m[2]) + shift)) + "-" +
                   std::to_string(std::stod(m[3]) + shift) + m[4].str();
        }
        text << line << "\n";
    }
    return text.str();
}

template <class Level>
class LevelPlay : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.02;

    // `inputs`: the folder of the level's input scripts below tests/e2e/inputs. `runToLimit`:
    // the frames RunTo steps at the most while the level's clock is held.
    LevelPlay(std::uint32_t seed, std::string scene, std::string inputs, int runToLimit = 10000)
        : world(seed), scene_(std::move(scene)), inputs_(std::move(inputs)), runToLimit_(runToLimit) {}

    void SetUp() override { engine::Settings::DeleteAll(); }

    // One of the level's input scripts, by name with or without its ".input".
    std::filesystem::path InputPath(const std::string& name) const {
        const bool bare = name.size() < 6 || name.compare(name.size() - 6, 6, ".input") != 0;
        return std::filesystem::path(CABINDRILL_TEST_INPUTS) / inputs_ / (bare ? name + ".input" : name);
    }
    std::string InputText(const std::string& name) const {
        std::ifstream in(InputPath(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // From now on the player also plays `text` (times in world seconds).
    bool Feed(const std::string& text, const std::string& name) {
        std::string error;
        return Install(engine::InputScript::Parse(text, name, error), error);
    }
    // Loads the level with the named input script played from its start (none: no input).
    bool Load(const std::string& input = "") {
        std::string error;
        if (!input.empty() && !Install(engine::InputScript::Load(InputPath(input), error), error)) return false;
        return LoadScene();
    }
    // Loads the level with the input script given as text.
    bool LoadPlaying(const std::string& script) { return Feed(script, scene_ + ".input") && LoadScene(); }

    // Steps the world; on each frame the level still runs, EachFrame sees it.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world.Step(kFrame);
            if (!InLevel()) continue;
            WatchBar();
            EachFrame();
        }
    }
    double Now() const { return world.time().time; }
    // Steps until the level time passes t (at most `limit` frames: the clock may be held).
    void RunTo(double t) { RunTo(t, runToLimit_); }
    void RunTo(double t, int limit) {
        for (int i = 0; i < limit && level->LevelTime() <= t; ++i) Step();
    }
    // Steps until the world time reaches t.
    void StepTo(double worldTime) {
        while (Now() < worldTime) Step();
    }
    // Steps until `done` holds or the world time reaches `worldTime`; whether it held.
    template <class F>
    bool RunUntilTime(F&& done, double worldTime) {
        while (!done() && Now() < worldTime) Step();
        return done();
    }
    // The same for `seconds` of world time from now.
    template <class F>
    bool RunUntil(F&& done, double seconds) {
        return RunUntilTime(std::forward<F>(done), Now() + seconds);
    }
    // Steps while a fatal error is in hand (at most `limit` frames); whether it was left.
    bool RunUntilResumed(int limit = 2000) {
        for (int i = 0; i < limit && manager->fatalErrorInHand; ++i) Step();
        return !manager->fatalErrorInHand;
    }

    // The level's scene still runs: the debriefing has not replaced it.
    bool InLevel() const { return level && SimulationManager::simulationManagerInstance.get() == level; }
    // The level has asked for the debriefing (its scene goes with the frame that asked).
    bool DebriefingAsked() {
        auto& loads = world.scenes().loadRequests();
        return !loads.empty() && loads.back() == SimulationManagerForDunmere::kDebriefingScene;
    }
    // The debriefing scene runs.
    bool DebriefingShown() {
        const engine::Scene* scene = world.scenes().GetActiveScene();
        return scene && scene->name() == SimulationManagerForDunmere::kDebriefingScene;
    }

    template <class Record>
    std::vector<Record*> Records() const {
        std::vector<Record*> out;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<Record*>(e.get())) out.push_back(r);
        return out;
    }
    // The labels of the action buttons shown now, in slot order.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        for (auto& b : controls->behaviorButtons)
            if (b && b->activeSelf())
                out.push_back(b->transform().FindDirectChild("Text")->gameObject().GetComponent<engine::ui::Text>()->text);
        return out;
    }
    // Every action the player ran showed no button from its second frame on (the frame of a
    // press still shows the bar it was pressed on).
    void ExpectNoButtonWhileActing() const {
        for (const auto& [action, labels] : buttonsDuring)
            if (action != "Idle/") {
                EXPECT_TRUE(labels.empty()) << action << ": " << ::testing::PrintToString(labels);
            }
    }
    // The labels shown during each of the player's actions ("JumpAndSlide/3R") after its first frame.
    std::map<std::string, std::set<std::string>> buttonsDuring;
    // The causes of the session's fatal and non-fatal records, in order.
    std::vector<FatalErrorCause> FatalCauses() const { return Causes<DunmereFatalErrorLogEvent>(); }
    std::vector<NonFatalErrorCause> NonFatalCauses() const { return Causes<DunmereNonFatalErrorLogEventType>(); }

    engine::World world;
    Level* level = nullptr;
    UserPassenger* user = nullptr;
    DunmereUserControlsNew* controls = nullptr;
    DunmereLogger* logger = nullptr;
    DunmereErrorManager* manager = nullptr;

private:
    // A frame of the running level, for fixtures that watch the whole run.
    virtual void EachFrame() {}
    void WatchBar() {
        const DunmereUserControlsNew::BehaviorRequest& leaf = user ? user->currentLeafBehavior : nullptr;
        if (!leaf) return;
        if (leaf != action_) {
            action_ = leaf;
            return;
        }
        auto& seen = buttonsDuring[leaf->Name.value_or("") + "/" + leaf->Target.value_or("")];
        for (auto& label : Buttons()) seen.insert(label);
    }
    DunmereUserControlsNew::BehaviorRequest action_;

    // A fatal failure (so that HasFatalFailure sees it) from a function that returns a value.
    static bool Require(bool ok, const std::string& what) {
        if (!ok) [&] { FAIL() << what; }();
        return ok;
    }
    bool Install(std::optional<engine::InputScript> script, const std::string& error) {
        if (!Require(bool(script), error)) return false;
        world.Service<engine::InputSystem>().AddBackend(std::make_unique<engine::ScriptedInput>(std::move(*script)));
        return true;
    }
    bool LoadScene() {
        if (!Require(world.scenes().LoadScene(scene_), "no scene " + scene_)) return false;
        Step();
        level = SimulationManager::simulationManagerInstance.As<Level>().get();
        if (!Require(level, scene_ + " runs no level of the expected kind")) return false;
        user = level->userPassenger.get();
        controls = user ? user->gameObject().template GetComponent<DunmereUserControlsNew>() : nullptr;
        logger = DunmereLogger::loggerInstance.get();
        manager = DunmereErrorManager::errorManagerInstance.get();
        return Require(user && controls && logger && manager, scene_ + ": no player, controls, logger or error manager");
    }
    template <class Record>
    auto Causes() const {
        std::vector<decltype(Record::errorCause)> causes;
        for (auto* r : Records<Record>()) causes.push_back(r->errorCause);
        return causes;
    }

    std::string scene_, inputs_;
    int runToLimit_;
};
