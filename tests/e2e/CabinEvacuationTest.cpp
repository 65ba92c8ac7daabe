// The whole cabin leaves its seats: in each cabin scene every passenger stands up, steps
// to the aisle, walks to its nearest exit's "AislePlace" and leaves there, headless in
// 20 ms frames. Nobody may get stuck or walk off the aisles.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "tests/support/CabinEvacuation.h"

namespace {

void Evacuate(const std::string& scene, float limit) {
    engine::Settings::DeleteAll();
    engine::LogCapture log;
    engine::World world(1);
    CabinEvacuation cabin(world);
    ASSERT_TRUE(cabin.Load(scene)) << ::testing::PrintToString(log.Lines());
    bool all = cabin.Run(limit);
    float last = 0.0f;
    for (const auto& w : cabin.walkers) {
        SCOPED_TRACE(w.person ? w.person->gameObject().name() : "gone");
        EXPECT_EQ(w.stage, 5) << "stuck before arriving at " << w.exit;
        EXPECT_FALSE(w.leftTheMesh);
        if (w.stage == 5) EXPECT_LE(w.arrivalDistance, 0.75f) << "within the stopping distance of " << w.exit;
        last = std::max(last, w.arrivedAt);
    }
    EXPECT_TRUE(all);
    std::printf("%s: %zu passengers out of their seats and at their exits in %.1f s\n", scene.c_str(),
                cabin.walkers.size(), last);
}

TEST(CabinEvacuationTest, TheWholeA320Walks) { Evacuate("EvacuationAirbusA320", 240.0f); }
TEST(CabinEvacuationTest, TheWholeERJ145Walks) { Evacuate("EvacuationEmbraerERJ145", 240.0f); }
TEST(CabinEvacuationTest, TheWhole777Walks) { Evacuate("EvacuationBoeing777300ER", 300.0f); }

}  // namespace
