// Leaving the full A320 cabin (scene "EvacuationAirbusA320") by its floor-level doors on
// land: the whole road of "ExitPlane" from a braced, belted seat through the open door and
// down its slide to a safe area.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "tests/support/A320CabinTest.h"
#include "tests/support/EvacuationRoad.h"

namespace {

using engine::Vector3;

class DoorExitEvacuationTest : public A320CabinTest {
protected:
    static void Ask(Person& p, const std::string& name, const std::string& target) {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        r->Target = target;
        p.SetTrackBehavior(r);
    }
};

TEST_F(DoorExitEvacuationTest, ABracedPassengerLeavesByTheOpenDoorAndItsSlideToASafeAreaOnTheGround) {
    struct Case {
        const char* seat;
        const char* exit;
        const char* facing;  // the StepOnAisle target: toward the exit
    } cases[] = {{"C01", "1L", "Forward"}, {"C31", "2L", "Backward"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seat);
        Passenger* p = At(c.seat);
        ASSERT_TRUE(p);
        engine::Handle<Passenger> hp(p);
        Door* door = world.Find(c.exit)->GetComponent<Door>();
        Slide* slide = world.Find(c.exit)->GetComponent<Slide>();
        ASSERT_TRUE(door && slide);
        p->isBracing = true;
        p->hasSeatBeltFastened = true;
        Ask(*p, "ExitPlane", c.exit);
        Road road;
        bool opened = false;
        float openedAt = -1, t = 0;
        for (; t < 60 && hp && p->MainBehaviorName() != "Idle"; t += 0.02f) {
            Frames(1);
            road.Sample(*p);
            // Somebody opens the door once the passenger waits for it; the slide may deploy
            // only two seconds after the door is open, so the passenger waits for that too.
            if (!opened && p->CurrentLeafName() == "Wait") {
                Ask(*At("A02"), "OpenFloorLevelDoor", c.exit);
                opened = true;
            }
            if (door->open && openedAt < 0) openedAt = t;
            if (openedAt >= 0 && t > openedAt + 2) slide->deployable = true;
        }
        ASSERT_TRUE(hp);
        EXPECT_EQ(p->MainBehaviorName(), "Idle") << ::testing::PrintToString(road.steps);
        EXPECT_EQ(road.Index("Unbrace/"), 0) << "unbraced before anything else";
        EXPECT_EQ(road.Index("UnfastenSeatBelt/"), 1);
        EXPECT_GE(road.Index(std::string("StepOnAisle/") + c.facing), 0) << ::testing::PrintToString(road.steps);
        int waitSlide = road.Index(std::string("Wait/") + c.exit), jump = road.Index(std::string("JumpAndSlide/") + c.exit);
        ASSERT_GE(jump, 0) << ::testing::PrintToString(road.steps);
        EXPECT_EQ(road.steps.at(std::size_t(jump - 1)), std::string("Wait/") + c.exit) << "waited for the slide";
        EXPECT_GE(waitSlide, 0);
        EXPECT_EQ(road.steps.back().rfind("MoveToSafePlaceOnLand/", 0), 0u) << road.steps.back();
        EXPECT_TRUE(slide->deployed);
        Vector3 at = p->transform().position();
        EXPECT_TRUE(SafeAreaHolding(world, at)) << at.x << " " << at.z;
        EXPECT_NEAR(at.y, world.Find("TerrainAttachedObjects")->transform().position().y, 0.2f) << "on the ground";
        EXPECT_TRUE(slide->free && door->free);
        std::printf("%s from %s out by %s in %.1f s\n", p->gameObject().name().c_str(), c.seat, c.exit, t);
    }
}

}  // namespace
