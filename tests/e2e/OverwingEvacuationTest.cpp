// Leaving the full A320 and ERJ145 cabins (scenes "Evacuation<Model>") through their
// overwing hatches: the rows beside the hatches open them, climb out onto the wing and, on
// land, go down the wing slide or jump off the wing to a safe area; on water they wait at
// the wing's safe place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/cabin/Door.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"
#include "tests/support/EvacuationRoad.h"

namespace {

using engine::Vector3;

// Sends the people seated beside the overwing hatches out of a loaded cabin and checks the road
// they took and where they ended. Load brings up the scene and sets sm, so it comes first;
// HatchRows picks the people, makes their Leaver records and hands out the requests; Run steps the
// world and fills in those records, which the tests then read. Run also plays the time-line's part
// by releasing wing slides, and notes in openedAt when a hatch opened, from which Report works out
// its rates.
struct Leaver {
    engine::Handle<Passenger> person;
    std::string exit;
    bool besideTheHatch = false;  // no seat between it and the hatch
    Road road;
    bool climbedFromItsSeat = false;  // it still had its seat when its climb began
    float outAt = -1;                 // through the hatch, on the wing
    float doneAt = -1;                // at its safe place
};

class OverwingEvacuationTest : public ::testing::Test {
protected:
    void Load(const std::string& scene) {
        // Settings are reached through static calls, not through the world, so values left by an
        // earlier test in the same process are cleared before the scene can read them.
        engine::Settings::DeleteAll();
        ASSERT_TRUE(world.scenes().LoadScene(scene)) << scene;
        Frames(60);
        sm = SimulationManager::simulationManagerInstance.get();
        ASSERT_TRUE(sm && sm->airplane);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    static void Ask(Person& p, const std::string& name, const std::string& target) {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        r->Target = target;
        p.SetTrackBehavior(r);
    }
    // Everybody seated in the block beside each hatch, sent out by `behaviour`.
    std::vector<Leaver> HatchRows(const std::vector<std::string>& exits, const std::string& behaviour) {
        std::vector<Leaver> out;
        for (const std::string& exit : exits)
            for (auto& h : sm->passengers)
                if (Passenger* p = h.get(); p && !dynamic_cast<UserPassenger*>(p) && p->IsOnSeatNearOverwingExit(exit)) {
                    // The side comes from the first letter of the exit's name; anything but L
                    // counts as right.
                    bool left = exit[0] == 'L';
                    Leaver l;
                    l.person = h;
                    l.exit = exit;
                    // A missing neighbour on the hatch's side marks the person who can reach it.
                    // For LeftOverwing1 that is the one with no seat on the left; the next person
                    // inwards gets false.
                    l.besideTheHatch = !(left ? p->GetSeatOnLeft() : p->GetSeatOnRight());
                    out.push_back(l);
                }
        // Requests go out once the whole list is built, so the seat tests above see people who
        // have not begun to move.
        for (Leaver& l : out) Ask(*l.person, behaviour, l.exit);
        return out;
    }
    // Steps until everybody is done, at most `seconds`, playing the time-line's part: a wing
    // slide asked for becomes deployable.
    float Run(std::vector<Leaver>& leavers, float seconds) {
        float t = 0;
        // Leaving by the break returns the time of the frame in which the last person finished;
        // running out returns about `seconds`.
        for (; t < seconds; t += 0.02f) {
            Frames(1);
            for (const char* name : {"LeftOverwingSlide", "RightOverwingSlide"})
                if (engine::GameObject* go = world.Find(name))
                    if (Slide* s = go->GetComponent<Slide>(); s && s->deployingRequested) s->deployable = true;
            // The first frame with the hatch open is kept: count() stops later frames, and a
            // second Run in the same test, from overwriting it.
            for (Leaver& l : leavers)
                if (Door* d = world.Find(l.exit)->GetComponent<Door>(); d->open && !openedAt.count(l.exit))
                    openedAt[l.exit] = t;
            // Stays true when nobody is still on the way. A person whose handle has gone empty is
            // skipped as well, so it can't hold the loop up until the time limit.
            bool all = true;
            for (Leaver& l : leavers) {
                Passenger* p = l.person.get();
                if (!p || l.doneAt >= 0) continue;
                bool climbing = p->CurrentLeafName() == "ExitOverwingDoor";
                // Holds on the first frame of a climb, while the road still ends in another step,
                // so it has to come before Sample. The prefix test is needed because steps carry a
                // target, as in "ExitOverwingDoor/LeftOverwing1".
                if (climbing && (l.road.steps.empty() || l.road.steps.back().rfind("ExitOverwingDoor", 0) != 0))
                    l.climbedFromItsSeat = p->currentSeat != nullptr;
                l.road.Sample(*p);
                // chosenExit taking the hatch's name is the sign of being through it; outAt starts
                // at -1, so the first such frame stays.
                if (l.outAt < 0 && p->chosenExit == l.exit) l.outAt = t;
                // Idle as main behaviour means the request has run its course. The person is no
                // longer sampled after that, so its road ends here.
                if (p->MainBehaviorName() == "Idle") l.doneAt = t;
                else all = false;
            }
            if (all) break;
        }
        return t;
    }
    // One line of the table: exits, people, total time (everybody at a safe place), and per
    // exit the people through it and their rate from the hatch's opening to the last one out.
    void Report(const std::string& run, const std::vector<Leaver>& leavers, float total) const {
        std::map<std::string, std::pair<int, float>> by;  // exit -> people, last one out
        for (const Leaver& l : leavers) {
            // A new entry starts as zero people and 0.0 s, so someone who never got out, with
            // outAt still -1, adds to the count but leaves the last time alone.
            auto& [n, last] = by[l.exit];
            ++n;
            last = std::max(last, l.outAt);
        }
        std::string rates;
        char cell[96];
        for (const auto& [exit, v] : by) {
            auto opened = openedAt.find(exit);
            // A hatch open at 3.0 s with 6 people, the last out at 15.0 s, gives a span of 12.0 s
            // and 0.50/s. An exit that never opened is timed from 0, and a span of zero prints a
            // rate of 0 instead of dividing.
            float span = v.second - (opened == openedAt.end() ? 0.0f : opened->second);
            std::snprintf(cell, sizeof cell, " %s %d out in %.1f s after opening (%.2f/s);", exit.c_str(), v.first,
                          span, span > 0 ? float(v.first) / span : 0.0f);
            rates += cell;
        }
        std::printf("| %s | %zu exits | %zu people | %.1f s |%s\n", run.c_str(), by.size(), leavers.size(), total,
                    rates.c_str());
    }

    // The rows beside `exits` leave by "ReachAndExitDoorOnWings"; on land they leave the wing
    // by `down` ("JumpAndSlide/" or "JumpDown/").
    void HatchRowsLeave(const std::string& scene, const std::vector<std::string>& exits, bool onWater,
                        const std::string& down) {
        Load(scene);
        // Set before the requests go out, so the behaviours meet the right surroundings from their
        // first frame.
        sm->evacuationIsOnWater = onWater;
        std::vector<Leaver> leavers = HatchRows(exits, "ReachAndExitDoorOnWings");
        // Asks for more people than hatches, at least five for four exits, so a nearly empty cabin
        // can't pass.
        ASSERT_GE(leavers.size(), exits.size() + 1);
        float total = Run(leavers, 180);
        float ground = world.Find("TerrainAttachedObjects")->transform().position().y;
        for (Leaver& l : leavers) {
            ASSERT_TRUE(l.person);
            Passenger& p = *l.person;
            SCOPED_TRACE(p.gameObject().name() + " by " + l.exit + " " + ::testing::PrintToString(l.road.steps));
            EXPECT_GE(l.doneAt, 0) << "stuck";
            // Comparing the two flags checks both ways: whoever sits beside the hatch must have
            // opened it, and the others must not have.
            EXPECT_EQ(l.road.Has("OpenOverwingDoor/"), l.besideTheHatch) << "only the person beside the hatch opens it";
            EXPECT_TRUE(l.climbedFromItsSeat) << "climbed out from the seat beside the hatch";
            EXPECT_EQ(p.chosenExit, l.exit);
            Vector3 at = p.transform().position();
            if (onWater) {
                // People leaving by the same hatch share this one point, hence the 2.5 m of room
                // around it.
                Vector3 safe = world.Find(l.exit)->transform().FindDirectChild("SafePlace")->position();
                EXPECT_LT(Utils::FloorDistance(at, safe), 2.5f) << "at the wing's safe place";
                EXPECT_FALSE(l.road.Has("MoveToSafePlaceOnLand"));
            } else {
                EXPECT_TRUE(l.road.Has(down));
                EXPECT_TRUE(SafeAreaHolding(world, at)) << at.x << " " << at.z;
                EXPECT_NEAR(at.y, ground, 0.2f) << "on the ground";
            }
        }
        for (const std::string& exit : exits) {
            Door* d = world.Find(exit)->GetComponent<Door>();
            EXPECT_TRUE(d->open && d->free) << exit;
            Vector3 hatch = d->doorModel->transform().position();
            EXPECT_GT(hatch.y, ground - 0.3f) << exit << ": the dropped hatch comes to rest";
            EXPECT_LT(Utils::FloorDistance(hatch, d->transform().position()), 6.0f) << exit;
            // Dropping the digit gives the slide shared by the hatches of a wing: LeftOverwing1
            // and LeftOverwing2 both lead to LeftOverwingSlide. Without such an object the check
            // is passed over.
            engine::GameObject* slide = world.Find(exit.substr(0, exit.size() - 1) + "Slide");
            if (Slide* s = slide ? slide->GetComponent<Slide>() : nullptr) {
                EXPECT_EQ(s->deployingRequested, !onWater) << "the wing slide only on land";
            }
        }
        Report(scene + (onWater ? " (water)" : ""), leavers, total);
    }

    engine::World world{1};
    SimulationManager* sm = nullptr;
    std::map<std::string, float> openedAt;  // exit -> when its hatch was open
};

TEST_F(OverwingEvacuationTest, TheA320HatchRowsLeaveDownTheWingSlides) {
    HatchRowsLeave("EvacuationAirbusA320", {"LeftOverwing1", "LeftOverwing2", "RightOverwing1", "RightOverwing2"},
                   false, "JumpAndSlide/");
}

TEST_F(OverwingEvacuationTest, TheERJ145HatchRowsJumpOffTheWing) {
    HatchRowsLeave("EvacuationEmbraerERJ145", {"LeftOverwing1", "RightOverwing1"}, false, "JumpDown/");
}

TEST_F(OverwingEvacuationTest, OnWaterTheA320HatchRowsWaitAtTheWingsSafePlace) {
    // The last argument stays empty because the water branch doesn't read it.
    HatchRowsLeave("EvacuationAirbusA320", {"LeftOverwing1", "RightOverwing2"}, true, "");
}

// "ExitPlane" and its variants, asked of the block beside "LeftOverwing1".
class ExitPlaneFromTheHatchRow : public OverwingEvacuationTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExitPlaneFromTheHatchRow, GoesStraightToTheHatch) {
    const std::string behaviour = GetParam();
    Load("EvacuationAirbusA320");
    for (auto& h : sm->passengers)
        if (Passenger* p = h.get(); p && p->IsOnSeatNearOverwingExit("LeftOverwing1")) {
            // Set by hand before the request goes out, so the behaviour has both to undo first:
            // Unbrace is expected as step 0 and UnfastenSeatBelt as step 1.
            p->isBracing = true;
            p->hasSeatBeltFastened = true;
        }
    std::vector<Leaver> leavers = HatchRows({"LeftOverwing1"}, behaviour);
    ASSERT_GE(leavers.size(), 2u);
    float total = Run(leavers, 120);
    for (Leaver& l : leavers) {
        ASSERT_TRUE(l.person);
        SCOPED_TRACE(l.person->gameObject().name() + " " + ::testing::PrintToString(l.road.steps));
        EXPECT_GE(l.doneAt, 0) << "stuck";
        EXPECT_EQ(l.road.Index("Unbrace/"), 0);
        EXPECT_EQ(l.road.Index("UnfastenSeatBelt/"), 1);
        // These steps lead to the aisle or spend time on luggage and carts. They are ruled out
        // even for the variants named after luggage and carts.
        EXPECT_FALSE(l.road.Has("StepOnAisle") || l.road.Has("MoveOnAisle") || l.road.Has("SideStep/Right") ||
                     l.road.Has("TakeLuggage") || l.road.Has("CheckDoorBlockedByCarts"))
            << "no step away from the hatch";
        EXPECT_EQ(l.road.Has("StandUp"), !l.besideTheHatch) << "the person beside the hatch stays seated to open it";
        EXPECT_TRUE(l.climbedFromItsSeat);
        EXPECT_TRUE(l.road.Has("JumpAndSlide/LeftOverwing1"));
        EXPECT_TRUE(SafeAreaHolding(world, l.person->transform().position()));
    }
    int openers = int(std::count_if(leavers.begin(), leavers.end(), [](const Leaver& l) { return l.road.Has("OpenOverwingDoor"); }));
    EXPECT_EQ(openers, 1);
    Report("EvacuationAirbusA320 " + behaviour, leavers, total);
}

TEST_F(OverwingEvacuationTest, ExitPlaneFromAnotherRowStepsIntoTheHatchRowAndOutThroughTheHatch) {
    Load("EvacuationAirbusA320");
    std::vector<Leaver> row = HatchRows({"LeftOverwing1"}, "ExitPlane");
    // Empties the hatch row and leaves the hatch open, so the next passenger has a free row to
    // step into.
    Run(row, 60);
    // Row 10 is out; the aisle passenger of row 8 walks back to the hatch.
    Passenger* from8 = nullptr;
    for (auto& h : sm->passengers)
        if (Passenger* p = h.get(); p && p->currentSeat && p->currentSeat->gameObject &&
                                    p->currentSeat->gameObject->name() == "C08")
            from8 = p;
    ASSERT_TRUE(from8);
    Leaver l;
    l.person = from8;
    l.exit = "LeftOverwing1";
    // Run fills in the vector's element and not l, so the results are read from one[0].
    std::vector<Leaver> one{l};
    Ask(*from8, "ExitPlane", "LeftOverwing1");
    Run(one, 60);
    const Road& road = one[0].road;
    SCOPED_TRACE(::testing::PrintToString(road.steps));
    EXPECT_GE(one[0].doneAt, 0) << "stuck";
    // With walk at 0 or more, a negative index for either later step fails the comparison, so the
    // chain proves presence as well as order.
    int walk = road.Index("MoveOnAisle/LeftOverwing1"), enter = road.Index("StepOnSeatBlock/Left"),
        climb = road.Index("ExitOverwingDoor/LeftOverwing1");
    EXPECT_TRUE(walk >= 0 && walk < enter && enter < climb) << "into the hatch row, then out";
    EXPECT_TRUE(road.Has("SideStep/Left"));
    EXPECT_TRUE(one[0].climbedFromItsSeat);
    EXPECT_TRUE(SafeAreaHolding(world, from8->transform().position()));
}

// Runs the one test body four times, with GetParam giving the behaviour's name; a variant added
// here has to meet the same expectations on steps and slide.
INSTANTIATE_TEST_SUITE_P(Variants, ExitPlaneFromTheHatchRow,
                         ::testing::Values("ExitPlane", "ExitPlane_BentDown", "ExitPlane_WithLuggage",
                                           "ExitPlane_CheckCartsAfterReachingExit"));

}  // namespace
