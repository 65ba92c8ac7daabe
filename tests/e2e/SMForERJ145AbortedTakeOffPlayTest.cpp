// Level 5 played headless from input scripts (tests/e2e/inputs/dm05_rejectedtakeoff), in
// 20 ms frames: the clean run, and each fatal mistake the level can raise followed by a
// correct continuation that still reaches the safe area.
#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/SceneManager.h"
#include "game/cabin/Door.h"
#include "game/runtime/QuorvinBehavior.h"
#include "tests/e2e/RejectedTakeOffLevel.h"

namespace {

using engine::Vector3;

class RejectedTakeOffPlay : public RejectedTakeOffLevel {
protected:
    // One fatal error as the run saw it: the cause, the level time and the player's place
    // when it was raised, and the level time once the player had the controls back.
    struct Death {
        Cause cause;
        double at;
        Vector3 where;
        double resumedAt = -1;
        Vector3 resumedWhere;
    };

    // Plays until the level leaves for the debriefing (or `seconds` of world time), noting
    // every fatal error, and a callback per frame while the level runs.
    template <class F>
    void Play(double seconds, F&& eachFrame) {
        engine::Handle<SMForERJ145AbortedTakeOff> live = level;
        std::size_t seen = 0;
        while (engine::Time::timeAsDouble() < seconds && live) {
            Step();
            if (!live) break;
            auto causes = FatalCauses();
            for (; seen < causes.size(); ++seen)
                deaths.push_back({causes[seen], level->LevelTime(), user->transform().position()});
            if (!deaths.empty() && deaths.back().resumedAt < 0 && !manager->fatalErrorInHand) {
                deaths.back().resumedAt = level->LevelTime();
                deaths.back().resumedWhere = user->transform().position();
            }
            eachFrame();
        }
        finished = !live;
    }
    void Play(double seconds) {
        Play(seconds, [] {});
    }
    // The level ended as a clean or repaired run ends: saved as completed, the debriefing
    // loaded.
    void ExpectCompleted(const std::string& badge) {
        ASSERT_TRUE(finished) << "the level did not end";
        EXPECT_TRUE(logger->isCompleted);
        EXPECT_EQ(logger->currentBadge, badge);
        ASSERT_TRUE(world.scenes().GetActiveScene());
        EXPECT_EQ(world.scenes().GetActiveScene()->name(), SimulationManagerForDunmere::kDebriefingScene);
    }
    std::vector<Cause> DeathCauses() const {
        std::vector<Cause> out;
        for (auto& d : deaths) out.push_back(d.cause);
        return out;
    }

    std::vector<Death> deaths;
    bool finished = false;
};

TEST_F(RejectedTakeOffPlay, ACleanRunReachesTheSafeAreaAndEarnsGold) {
    Load("correct");
    EXPECT_EQ(logger->levelName, "RejectedTakeOff");
    EXPECT_EQ(logger->levelNum, 5);
    // The stages the player passes on the way, in the order they come.
    std::vector<engine::DateTime> caps;
    bool fa02 = false;
    Play(200, [&] {
        if (caps.empty() || caps.back() != level->currentMaxTime) caps.push_back(level->currentMaxTime);
        fa02 = fa02 || level->userAtFrontDoorsTriggered;
    });
    EXPECT_TRUE(deaths.empty()) << ::testing::PrintToString(DeathCauses());
    auto at = [](int h, int m, int s) { return *engine::DateTime::FromParts(2015, 1, 1, h, m, s); };
    EXPECT_EQ(caps, (std::vector<engine::DateTime>{at(15, 0, 54), at(15, 0, 58), at(15, 1, 0), at(15, 1, 5),
                                                   at(15, 1, 10), at(15, 30, 0)}));
    EXPECT_TRUE(fa02) << "the crew's call to jump at the front doors";
    ExpectCompleted("Gold");
}

}  // namespace
