// The whole A320 leaves its seats with cabin crew at the exits and a few passengers carrying
// luggage: a crew member blocks the unusable exit, others manage the flow at usable ones.
// Everybody must get out, and nobody through the blocked exit.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/common/Utility.h"
#include "game/runtime/CrewMember.h"
#include "tests/support/CabinEvacuation.h"
#include "tests/support/FullEvacuation.h"

namespace {

TEST(CrewAndLuggageEvacuationTest, TheA320WithCrewAtTheExitsAndSomeLuggage) {
    engine::Settings::DeleteAll();
    engine::LogCapture log;
    engine::World world(1);
    CabinEvacuation cabin(world);
    ASSERT_TRUE(cabin.Load("EvacuationAirbusA320")) << ::testing::PrintToString(log.Lines());
    const std::string blocked = "2R";
    std::vector<engine::Handle<CrewMember>> crew = {CrewAt(world, blocked, "BlockExit")};
    for (const char* exit : {"1L", "2L"}) crew.emplace_back(CrewAt(world, exit, "ManageFlowOnExit"));
    int carriers = 0;
    for (std::size_t i = 0; i < cabin.walkers.size(); ++i) {
        Passenger* p = cabin.walkers[i].person.get();
        p->unusableExits = {blocked};
        if (i % 12 == 5) {
            p->hasLuggage = p->hadLuggage = true;
            ++carriers;
        }
    }
    bool all = cabin.Run(300.0f);
    float last = 0.0f;
    for (const auto& w : cabin.walkers) {
        SCOPED_TRACE(w.person ? w.person->gameObject().name() : "gone");
        EXPECT_EQ(w.stage, 5) << "stuck before arriving at " << w.exit;
        EXPECT_NE(w.exit, blocked);
        last = std::max(last, w.arrivedAt);
    }
    EXPECT_TRUE(all);
    ASSERT_TRUE(crew[0] && crew[1] && crew[2]);
    EXPECT_EQ(crew[0]->MainBehaviorName(), "BlockExit") << "blocks to the end";
    EXPECT_EQ(crew[1]->MainBehaviorName(), "ManageFlowOnExit");
    EXPECT_EQ(crew[2]->MainBehaviorName(), "ManageFlowOnExit");
    std::printf("EvacuationAirbusA320 with crew and %d luggage carriers: %zu passengers out in %.1f s\n", carriers,
                cabin.walkers.size(), last);
}

}  // namespace
