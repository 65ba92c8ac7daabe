#pragma once
#include "game/levels/DunmereLevelScript.h"

// The drill's own small level on the scene "DrillTestLevel", built on the level-script
// frame: a landing with its impact at 20 s. The bar shows at 2 s, the oxygen masks drop at
// 6 s (nothing requires them); the belt must be fastened
// from 5 to 8 s and the brace held from 15 to 20 s; after the impact the clock waits at
// 25 s until the player leaves the seat, and a player who stays seated is advised at 15 s
// and burnt at 25 s. None of the six scripted levels.
class DrillTestLevel : public DunmereLevelScript {
public:
    static const LevelInfo& TestLevelInfo();
    static constexpr float kImpactShake = 0.7f;
    static constexpr float kGentleImpactShake = 0.2f;

protected:
    const LevelInfo* Info() const override { return &TestLevelInfo(); }
    std::optional<engine::DateTime> StageCap() override;
    void LevelStep() override;
    void RewindLevel(FatalErrorCause cause) override;

private:
    void SeatedStop();
};
