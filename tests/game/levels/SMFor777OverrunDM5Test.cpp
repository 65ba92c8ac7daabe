// The seated knock-out pose level 1 gives a passenger caught by the cabin fire, by its
// uniform draw r in 0..99: six poses in bands of 16 from the bottom, the last taking 20.
#include <gtest/gtest.h>

#include <string>

#include "game/levels/SMFor777OverrunDM5.h"

TEST(SMFor777OverrunDM5Test, TheSeatedKnockOutPoseFollowsTheDrawAtEachBandEdge) {
    struct Case {
        int r;
        const char* pose;
    } cases[] = {{0, "IdleSeatedKO03"},   {15, "IdleSeatedKO03"},  {16, "IdleSeatedKO03M"}, {31, "IdleSeatedKO03M"},
                 {32, "IdleSeatedKO04"},  {47, "IdleSeatedKO04"},  {48, "IdleSeatedKO04M"}, {63, "IdleSeatedKO04M"},
                 {64, "IdleSeatedKO05"},  {79, "IdleSeatedKO05"},  {80, "IdleSeatedKO05M"}, {99, "IdleSeatedKO05M"}};
    for (const Case& c : cases) EXPECT_EQ(std::string(SMFor777OverrunDM5::SeatedKOState(c.r)), c.pose) << "r = " << c.r;
}
