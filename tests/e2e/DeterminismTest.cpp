// Runs are repeatable: the same scene and seed give the same state hash frame by frame,
// also for a second world in the same process; another seed gives another run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/runtime/SimulationStateHash.h"

namespace {

// The state hash of every 25th frame of a headless run.
std::vector<std::string> HeadlessRun(const std::string& scene, unsigned seed, int frames) {
    engine::Settings::DeleteAll();
    std::vector<std::string> hashes;
    engine::World world(seed);
    EXPECT_TRUE(world.scenes().LoadScene(scene));
    for (int f = 1; f <= frames; ++f) {
        world.Step(0.02);
        if (f % 25 == 0) hashes.push_back(std::to_string(f) + " " + SimulationStateHash::Text(SimulationStateHash::Of(world)));
    }
    return hashes;
}

class DeterminismTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeterminismTest, SceneRunsAlikeTwiceInOneProcessAndOtherwiseWithAnotherSeed) {
    auto first = HeadlessRun(GetParam(), 7, 300);
    auto second = HeadlessRun(GetParam(), 7, 300);
    EXPECT_EQ(first, second);
    auto other = HeadlessRun(GetParam(), 8, 300);
    EXPECT_NE(first.back(), other.back());
}

INSTANTIATE_TEST_SUITE_P(Scenes, DeterminismTest, ::testing::Values("RuntimeTest", "AirbusA320"));

}  // namespace
