// Level 5's rules that a scripted walk cannot reach cheaply, on the real scene with the
// player's state set directly: the luggage, the burning overwing exits, the overwing offers
// and the carrier scene chosen by the level time.
#include <cmath>
#include <set>

#include "game/cabin/CallToHeadCollider.h"
#include "game/interface/DunmereUserControlsNew.h"
#include "game/cabin/Door.h"
#include "game/runtime/QuorvinBehavior.h"
#include "tests/e2e/RejectedTakeOffLevel.h"

namespace {

using engine::Vector3;
using NonFatal = DunmereErrorManager::NonFatalErrorCause;

class RejectedTakeOffRules : public RejectedTakeOffLevel {
protected:
    // The player out of his row into the aisle (played from a script), then put at `at`
    // facing `yaw`; the carriers keep their seats, so only the rule under test acts.
    void StandInTheAisle(Vector3 at, float yaw = 0.0f) {
        Load("into_aisle");
        for (const char* name : {"Luggager 14C", "Luggager 10B", "Luggager 8B"}) Named(name)->behaviorEventQueue.clear();
        while (engine::Time::timeAsDouble() < 73.5) Step();
        ASSERT_FALSE(user->currentSeat);
        Place(at, yaw);
        Step();
    }
    void Place(Vector3 at, float yaw) {
        user->transform().SetPositionAndRotation(at, engine::Quaternion::Euler(0, yaw, 0));
    }
    int Frames(double seconds) const { return int(std::lround(seconds / 0.02)); }
};

// The start: the actors found and scaled, the door-1R back zone put away, the first cap; the
// fade turns the player's look towards the runway; the 777 runs along z at x 0, climbs from
// 70 units per second on and is gone at 35 s.
TEST_F(RejectedTakeOffRules, TheLevelStartsWithTheBackgroundTakeOff) {
    Load();
    EXPECT_FLOAT_EQ(level->luggager14c->transform().localScale().x, 0.89f);
    EXPECT_FLOAT_EQ(level->luggager10b->transform().localScale().x, 0.95f);
    EXPECT_FLOAT_EQ(level->luggager8b->transform().localScale().x, 0.9f);
    EXPECT_TRUE(level->follower18b && level->flightAssistant && level->nearbyPassenger);
    EXPECT_FALSE(world.Find("PostDoor1RCollider"));
    EXPECT_EQ(level->currentMaxTime, *engine::DateTime::FromParts(2015, 1, 1, 15, 0, 54));
    RunTo(2.1);
    EXPECT_FLOAT_EQ(controls->rotationX, 70.0f);
    EXPECT_FLOAT_EQ(level->noAnimDistance, 4.0f);
    engine::Handle<engine::GameObject> b777 = level->takingOffB777;
    ASSERT_TRUE(b777);
    float lastZ = b777->transform().position().z;
    bool climbedEarly = false, movedSideways = false;
    while (level->LevelTime() < 34.9) {
        Step();
        Vector3 at = b777->transform().position();
        movedSideways = movedSideways || at.x != 0.0f;
        if (level->currB777Speed < 70.0f) climbedEarly = climbedEarly || at.y != 0.0f;
        EXPECT_GT(at.z, lastZ);
        lastZ = at.z;
    }
    EXPECT_FALSE(movedSideways);
    EXPECT_FALSE(climbedEarly);
    EXPECT_GT(b777->transform().position().y, 0.0f) << "climbing by the end";
    RunTo(35.1);
    Step();
    EXPECT_FALSE(b777);
}

// Holding a bag on the aisle: the advice once, then KeepLuggage 5 s later, or at once ahead
// of z -0.55; the clock goes back to 78 s and the player to the z of his seat.
struct KeptBag {
    float z;
    double seconds;  // from taking the bag to the error
};
class RejectedTakeOffKeptBag : public RejectedTakeOffRules, public ::testing::WithParamInterface<KeptBag> {};

TEST_P(RejectedTakeOffKeptBag, IsFatalAfterFiveSecondsOrAtOnceTowardsTheFront) {
    const KeptBag& c = GetParam();
    StandInTheAisle({-0.2f, 0.0f, c.z});
    user->hasLuggage = user->hadLuggage = true;
    int frames = 0;
    while (FatalCauses().empty() && frames < 400) {
        Step();
        ++frames;
    }
    ASSERT_EQ(FatalCauses(), std::vector<Cause>{Cause::KeepLuggage});
    EXPECT_NEAR(frames * 0.02, c.seconds + 0.02, 0.021);
    EXPECT_EQ(NonFatalCauses(), std::vector<NonFatal>{NonFatal::TakenLuggage});
    Resume();
    EXPECT_NEAR(level->LevelTime(), 78.0, 0.05);
    EXPECT_NEAR(user->transform().position().z, user->initialSeat->gameObject->transform().position().z, 0.05f);
    EXPECT_FALSE(user->hasLuggage);
}
INSTANTIATE_TEST_SUITE_P(Places, RejectedTakeOffKeptBag, ::testing::Values(KeptBag{-0.665f, 5.0}, KeptBag{-0.5f, 0.0}));

// Either overwing exit 1 opening while the player is in the seat row is FireDoor: the hatch
// goes back into its frame, and the player stands on "WingsAisleRespawnPlace", out of his
// seat.
TEST_F(RejectedTakeOffRules, OpeningAnOverwingExitBurnsAndPutsThePlayerBackInTheAisle) {
    struct Case {
        const char* door;
        Vector3 position, rotation;
    } cases[] = {{"LeftOverwing1", {-0.97f, 2.31f, 1.68f}, {-90, 0, 0}},
                 {"RightOverwing1", {0.97f, 2.31f, 1.68f}, {-90, 0, -180}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        Load();
        user->hasSeatBeltFastened = true;
        RunTo(66.0);
        Door* door = world.Find(c.door)->GetComponent<Door>();
        door->StartForcingOpenFloorLevel();  // what the forced opening does to the hatch
        Step(2);
        ASSERT_EQ(FatalCauses(), std::vector<Cause>{Cause::FireDoor});
        EXPECT_EQ(manager->openedDoor.get(), door);
        Resume();
        const Vector3 place = PositionOf("WingsAisleRespawnPlace");
        EXPECT_FALSE(user->currentSeat);
        EXPECT_NEAR((user->transform().position() - place).magnitude(), 0.0f, 0.05f);
        engine::Transform& hatch = door->doorModel->transform();
        EXPECT_NEAR((hatch.localPosition() - c.position).magnitude(), 0.0f, 1e-3f);
        const engine::Quaternion q = hatch.localRotation(), want = engine::Quaternion::Euler(c.rotation);
        EXPECT_NEAR(std::abs(q.x * want.x + q.y * want.y + q.z * want.z + q.w * want.w), 1.0f, 1e-4f);
        EXPECT_FALSE(door->open);
        Step(100);
        EXPECT_EQ(FatalCauses().size(), 1u) << "no second fire once back in the aisle";
    }
}

// Beside the overwing exits the player's heading chooses which forced openings are offered,
// once each however long he stands there; elsewhere none.
TEST_F(RejectedTakeOffRules, TheHeadingBesideTheOverwingExitsChoosesTheForcedOpenings) {
    StandInTheAisle({-0.2f, 0.0f, 1.6f});
    struct Case {
        float yaw;
        std::set<std::string> targets;
    } cases[] = {{0, {"LeftOverwing1", "RightOverwing1"}},   {29.9f, {"LeftOverwing1", "RightOverwing1"}},
                 {30, {"RightOverwing1"}},                     {150, {"RightOverwing1"}},
                 {150.1f, {"LeftOverwing1", "RightOverwing1"}}, {209.9f, {"LeftOverwing1", "RightOverwing1"}},
                 {210, {"LeftOverwing1"}},                      {330, {"LeftOverwing1"}},
                 {330.1f, {"LeftOverwing1", "RightOverwing1"}}};
    auto offered = [&] {
        std::multiset<std::string> out;
        for (auto& b : user->avaiableBehaviors)
            if (b->Name == "ReachAndForceOpenDoorOnWings") out.insert(b->Target.value_or(""));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        Place({-0.2f, 0.0f, 1.6f}, c.yaw);
        Step(10);
        std::multiset<std::string> got = offered();
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.targets);
        EXPECT_EQ(got.size(), c.targets.size()) << "each offered once";
    }
    Place({-0.2f, 0.0f, 2.5f}, 0.0f);
    Step(10);
    EXPECT_TRUE(offered().empty());
    EXPECT_TRUE(FatalCauses().empty());
}

// More than 3 m from the carrier who holds his bag is BurstOnAisle, rewound as the carrier
// scene of the level time: 14C before 86 s, 10B before 96 s, 8B afterwards.
struct CarrierTurn {
    double t;
    const char* carrier;
    const char* bin;
    const char* aisle;
    const char* reference;
};
class RejectedTakeOffCarrierTurn : public RejectedTakeOffRules, public ::testing::WithParamInterface<CarrierTurn> {};

TEST_P(RejectedTakeOffCarrierTurn, WalkingAwayFromTheCarrierSetsUpHisScene) {
    const CarrierTurn& c = GetParam();
    StandInTheAisle({-0.2f, 0.0f, -2.5f});
    // The second trap passed lets the clock run to 99 s.
    level->myLuggageTrap2Collider->wasTriggeredByUser = true;
    Step();
    level->currentTime = level->initialTime.AddSeconds(c.t);
    Passenger* carrier = Named(c.carrier);
    const Vector3 seat = carrier->initialSeat->gameObject->transform().position();
    carrier->hasLuggage = carrier->hadLuggage = true;
    Step(2);
    ASSERT_EQ(FatalCauses(), std::vector<Cause>{Cause::BurstOnAisle});
    for (int i = 0; i < 1000 && carrier->hadLuggage; ++i) Step();  // until the rewind
    ASSERT_FALSE(carrier->hadLuggage);
    EXPECT_NEAR(std::abs(world.Find(c.bin)->transform().localRotation().w), 1.0f, 1e-4f);
    std::string shelf = std::string("LuggageOnShelfPassenger") + (c.bin + std::string("OverheadBin").size());
    EXPECT_TRUE(world.Find(shelf)) << shelf;
    const float x = PositionOf(c.aisle).x, z = PositionOf(c.reference).z;
    EXPECT_NEAR(user->transform().position().x, x, 0.05f);
    EXPECT_NEAR(user->transform().position().z, z - 0.7f, 0.05f);
    EXPECT_NEAR(carrier->transform().position().z, seat.z, 0.05f);
    EXPECT_EQ(carrier->MainBehaviorName(), "Idle");
    Resume();
    EXPECT_FALSE(level->burstOnAisleNearLuggager);
}
INSTANTIATE_TEST_SUITE_P(
    ByLevelTime, RejectedTakeOffCarrierTurn,
    ::testing::Values(CarrierTurn{70, "Luggager 14C", "OverheadBin_05", "WingsTo2", "LuggageTrap1Collider"},
                      CarrierTurn{90, "Luggager 10B", "OverheadBin_03", "WingsTo1", "LuggageTrap2Collider"},
                      CarrierTurn{97, "Luggager 8B", "OverheadBin_02", "WingsTo1", "Luggager3Block"}));

}  // namespace
