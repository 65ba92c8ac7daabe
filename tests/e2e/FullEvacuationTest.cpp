// Whole cabins out of the aircraft on land, headless in 20 ms frames: every seat taken, the
// crew at the floor-level doors, with all exits usable and with one side's (half of them).
// Everybody must end idle inside a safe area on the ground; each run prints its line of
// the results table.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/common/Utils.h"
#include "tests/support/EvacuationRoad.h"
#include "tests/support/FullEvacuation.h"

namespace {

void Evacuate(const std::string& scene, const std::vector<std::string>& usable, float limit) {
    engine::Settings::DeleteAll();
    engine::LogCapture log;
    engine::World world(1);
    FullEvacuation cabin(world);
    ASSERT_TRUE(cabin.Start(scene, usable)) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(cabin.Run(limit)) << cabin.Done() << " of " << cabin.leavers.size() << " out";
    const float ground = world.Find("TerrainAttachedObjects")->transform().position().y;
    std::vector<std::string> stuck;  // the first few, with what they were doing
    for (const auto& l : cabin.leavers) {
        ASSERT_TRUE(l.person);
        Passenger& p = *l.person;
        if (l.doneAt < 0) {
            if (stuck.size() < 5)
                stuck.push_back(p.gameObject().name() + " by " + l.exit + " at " + p.MainBehaviorName() + "/" +
                                p.CurrentLeafName());
            continue;
        }
        SCOPED_TRACE(p.gameObject().name() + " by " + l.exit);
        EXPECT_EQ(p.chosenExit, l.exit);
        engine::Vector3 at = p.transform().position();
        EXPECT_TRUE(SafeAreaHolding(world, at)) << at.x << " " << at.z;
        EXPECT_NEAR(at.y, ground, 0.2f) << "on the ground";
    }
    EXPECT_TRUE(stuck.empty()) << ::testing::PrintToString(stuck);
    for (const std::string& exit : usable) EXPECT_TRUE(cabin.openedAt.count(exit)) << exit << " never opened";
    std::printf("%s\n", cabin.Report(scene.substr(std::string("Evacuation").size())).c_str());
}

const std::vector<std::string> kA320Half = {"1L", "2L", "LeftOverwing1", "LeftOverwing2"};

TEST(FullEvacuationTest, A320AllExits) { Evacuate("EvacuationAirbusA320", kA320Exits, 240); }
TEST(FullEvacuationTest, A320LeftSideExits) { Evacuate("EvacuationAirbusA320", kA320Half, 240); }
TEST(FullEvacuationTest, ERJ145AllExits) {
    Evacuate("EvacuationEmbraerERJ145", {"1L", "1R", "LeftOverwing1", "RightOverwing1"}, 180);
}
TEST(FullEvacuationTest, ERJ145LeftSideExits) { Evacuate("EvacuationEmbraerERJ145", {"1L", "LeftOverwing1"}, 180); }
TEST(FullEvacuationTest, B777AllExits) {
    Evacuate("EvacuationBoeing777300ER", k777Exits, 300);
}
TEST(FullEvacuationTest, B777LeftSideExits) {
    Evacuate("EvacuationBoeing777300ER", {"1L", "2L", "3L", "4L", "5L"}, 300);
}

}  // namespace
