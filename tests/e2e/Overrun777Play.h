#pragma once
// Level 1 (scene "DM01_Overrun_777") played headless in 20 ms frames from the input scripts
// under tests/e2e/inputs/dm01_overrun_777, as a player would press.
#include <algorithm>
#include <string>
#include <vector>

#include "game/levels/SMFor777OverrunDM5.h"
#include "tests/e2e/LevelPlay.h"

class Overrun777Play : public LevelPlay<SMFor777OverrunDM5> {
protected:
    Overrun777Play() : LevelPlay(1, "DM01_Overrun_777", "dm01_overrun_777") {}

    // Loads the level with the named input script (none: no input), subtitles on or off.
    bool Load(const std::string& input = "", bool subtitles = false) {
        if (subtitles) engine::Settings::SetInt("UseSubtitles", 1);
        return LevelPlay::Load(input);
    }
    // Plays the named script from now on as if its clock read `scriptTime` now: the same
    // presses, shifted to follow a resume.
    bool ContinueWith(const std::string& name, double scriptTime) {
        // What the correct run did before that moment is done already.
        return Feed(ShiftedScript(InputText(name), scriptTime, Now() - scriptTime, Now()), name);
    }
    // Steps until the fatal error now in hand has been resumed from.
    bool RunThroughDeath(double seconds = 30) {
        if (!RunUntil([&] { return manager->fatalErrorInHand; }, seconds)) return false;
        return RunUntil([&] { return !manager->fatalErrorInHand; }, seconds);
    }

    // What the run showed: the level time of each fatal record and of each resume, the
    // fastest clock.
    std::vector<double> resumedAt, raisedAt;
    std::vector<double> fatalAtWorld, nonFatalAtWorld;  // the same records in world seconds
    float fastestClock = 0.0f;
    bool wasInHand = false;
    // The player's leaf behaviours in turn ("JumpAndSlide/3R"), and where it stood as each began.
    std::vector<std::string> leaves;
    std::vector<engine::Vector3> leafStartedAt;

private:
    void EachFrame() override {
        if (std::size_t n = FatalCauses().size(); n != raisedAt.size()) {
            raisedAt.resize(n, level->LevelTime());
            fatalAtWorld.resize(n, engine::Time::timeAsDouble());
        }
        if (std::size_t n = NonFatalCauses().size(); n != nonFatalAtWorld.size())
            nonFatalAtWorld.resize(n, engine::Time::timeAsDouble());
        fastestClock = std::max(fastestClock, level->simulationClockSpeed);
        if (wasInHand && !manager->fatalErrorInHand) resumedAt.push_back(level->LevelTime());
        wasInHand = manager->fatalErrorInHand;
        if (const auto& leaf = user->currentLeafBehavior) {
            std::string name = leaf->Name.value_or("") + "/" + leaf->Target.value_or("");
            if (leaves.empty() || leaves.back() != name) {
                leaves.push_back(std::move(name));
                leafStartedAt.push_back(user->transform().position());
            }
        }
    }
};
