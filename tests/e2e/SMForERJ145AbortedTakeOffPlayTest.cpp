// Level 5 played headless from input scripts (tests/e2e/inputs/dm05_rejectedtakeoff), in
// 20 ms frames: the clean run, and each fatal mistake the level can raise followed by a
// correct continuation that still reaches the safe area.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/RedirectCollider.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/QuorvinBehavior.h"
#include "tests/e2e/RejectedTakeOffLevel.h"

namespace {

using engine::Vector3;

class RejectedTakeOffPlay : public RejectedTakeOffLevel {
protected:
    using RejectedTakeOffLevel::RejectedTakeOffLevel;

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
    // The level ended as a completed run ends: saved as completed, the debriefing loaded;
    // a clean run earns Gold, one with a fatal error less.
    void ExpectCompleted(bool clean) {
        ASSERT_TRUE(finished) << "the level did not end";
        EXPECT_TRUE(logger->isCompleted);
        if (clean) EXPECT_EQ(logger->currentBadge, "Gold");
        else EXPECT_NE(logger->currentBadge, "Gold");
        ASSERT_TRUE(world.scenes().GetActiveScene());
        EXPECT_EQ(world.scenes().GetActiveScene()->name(), SimulationManagerForDunmere::kDebriefingScene);
    }
    std::vector<Cause> DeathCauses() const {
        std::vector<Cause> out;
        for (auto& d : deaths) out.push_back(d.cause);
        return out;
    }

    // What the one death's rewind did, watched frame by frame: where the carrier stood when
    // he took his bag while the death was shown and where at the resume, and how far behind
    // the player the follower was put (the frame the player first stands at `placeZ`).
    struct RewindWatch {
        Passenger* carrier;
        Passenger* follower;
        float placeZ;
        std::optional<Vector3> carrierTookBag, carrierAtResume;
        float followerBehind = 0;
    };
    // True on the first frame after the resume.
    bool Watch(RewindWatch& w) {
        if (deaths.size() != 1) return false;
        const Vector3 at = user->transform().position();
        if (deaths[0].resumedAt < 0) {
            if (!w.carrierTookBag && w.carrier->hasLuggage) w.carrierTookBag = w.carrier->transform().position();
            if (w.followerBehind == 0 && std::abs(at.z - w.placeZ) < 0.01f)
                w.followerBehind = at.z - w.follower->transform().position().z;
            return false;
        }
        if (w.carrierAtResume) return false;
        w.carrierAtResume = w.carrier->transform().position();
        return true;
    }
    static void ExpectCarrierWaited(const RewindWatch& w) {
        ASSERT_TRUE(w.carrierTookBag && w.carrierAtResume);
        EXPECT_LT(Vector3::Distance(*w.carrierTookBag, *w.carrierAtResume), 0.05f);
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
    // Each stage in turn (the second trap may come while the last carrier is being warned,
    // or not before he has put his bag down, which releases the clock).
    auto at = [](int h, int m, int s) { return *engine::DateTime::FromParts(2015, 1, 1, h, m, s); };
    std::vector<engine::DateTime> stages{at(15, 0, 54), at(15, 0, 58), at(15, 1, 0), at(15, 1, 5), at(15, 1, 10)};
    ASSERT_GE(caps.size(), stages.size() + 1);
    EXPECT_EQ(std::vector<engine::DateTime>(caps.begin(), caps.begin() + 5), stages);
    EXPECT_EQ(caps.back(), at(15, 30, 0));
    EXPECT_TRUE(fa02) << "the crew's call to jump at the front doors";
    ExpectNoButtonWhileActing();
    ExpectCompleted(true);
}

// The people around the player move by the random source: the clean run must not hang on
// one draw of it.
class RejectedTakeOffSeeds : public RejectedTakeOffPlay, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    RejectedTakeOffSeeds() : RejectedTakeOffPlay(GetParam()) {}
};

TEST_P(RejectedTakeOffSeeds, ACleanRunCompletesWithGold) {
    Load("correct");
    Play(200);
    EXPECT_TRUE(deaths.empty()) << ::testing::PrintToString(DeathCauses());
    ExpectCompleted(true);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RejectedTakeOffSeeds, ::testing::Values(0u, 1u, 2u, 3u, 4u));

// The belt open during the stop: one NoSeatBeltTakeOff on the first frame past 58 s; the
// clock goes back to 35 s, the take-off run is undone and starts again at 36 s.
TEST_F(RejectedTakeOffPlay, AnOpenBeltAtTheStopGoesBackToTheTakeOffRun) {
    Load("no_belt");
    engine::Animator* airframe = world.Find("ERJ145_Prefab")->GetComponent<engine::Animator>();
    std::vector<std::pair<double, bool>> takeOff;  // level time, "TakeOffStarted" when it changed
    Play(250, [&] {
        bool now = airframe->GetBool("TakeOffStarted");
        if (takeOff.empty() || takeOff.back().second != now) takeOff.push_back({level->LevelTime(), now});
    });
    ASSERT_EQ(DeathCauses(), std::vector<Cause>{Cause::NoSeatBeltTakeOff});
    EXPECT_NEAR(deaths[0].at, 58.02, 1e-6);
    EXPECT_NEAR(deaths[0].resumedAt, 35.0, 0.021);
    ASSERT_GE(takeOff.size(), 4u);
    EXPECT_NEAR(takeOff[1].first, 36.02, 1e-6);  // the first run
    EXPECT_FALSE(takeOff[2].second);              // undone by the rewind
    EXPECT_NEAR(takeOff[3].first, 36.02, 0.021);  // and started again
    ExpectCompleted(false);
}

// Still on the first seat past 74 s: BurstOnSeats once, and the player seated on the seat
// to the left, out of the rule's reach.
TEST_F(RejectedTakeOffPlay, StayingOnTheFirstSeatBurnsAndMovesThePlayerOneSeatLeft) {
    Load("seat_burnt");
    SeatRef initial = user->initialSeat;
    SeatRef left = user->plane->GetSeatOnLeft(initial.get());
    ASSERT_TRUE(left && left->gameObject);
    const float leftX = left->gameObject->transform().position().x;
    SeatRef seatAtResume;
    Play(250, [&] {
        if (deaths.size() == 1 && deaths[0].resumedAt >= 0 && !seatAtResume) seatAtResume = user->currentSeat;
    });
    ASSERT_EQ(DeathCauses(), std::vector<Cause>{Cause::BurstOnSeats});
    EXPECT_NEAR(deaths[0].at, 74.02, 1e-6);
    // The rewind leaves the clock alone, but the new seat is the next stage: the clock jumps
    // to the cap it waited at (78 s) and runs on towards the next one.
    EXPECT_NEAR(deaths[0].resumedAt, 78.0, 1e-6);
    EXPECT_EQ(seatAtResume, left);
    EXPECT_NEAR(deaths[0].resumedWhere.x, leftX, 0.05f);
    ExpectCompleted(false);
}

// Walking past carrier 14C while he holds his bag: BurstBecauseOfLuggager; the carrier
// scene is set up again (the bag back on the shelf, the player and the follower behind the
// carrier) and the carrier takes his bag again 5 s later, for the exit 1R.
TEST_F(RejectedTakeOffPlay, PassingACarrierWithHisBagSetsHisSceneUpAgain) {
    Load("no_warn");
    Passenger* carrier = Named("Luggager 14C");
    const float aisleX = PositionOf("WingsTo2").x;
    const float trapZ = PositionOf("LuggageTrap1Collider").z;
    bool shelfBack = false, binShut = false, restaged = false;
    Vector3 restagedAt;
    std::string restartedFor;
    Play(250, [&] {
        if (deaths.size() != 1) return;
        if (!restaged && !carrier->hadLuggage) {  // the first frame after the rewind
            restaged = true;
            restagedAt = user->transform().position();
            shelfBack = world.Find("LuggageOnShelfPassenger_05") != nullptr;
            binShut = std::abs(world.Find("OverheadBin_05")->transform().localRotation().w) > 0.9999f;
        } else if (restaged && restartedFor.empty() && carrier->MainBehaviorName() == "ExitPlane_WithLuggage") {
            restartedFor = carrier->MainBehaviorTarget();
        }
    });
    ASSERT_EQ(DeathCauses(), std::vector<Cause>{Cause::BurstBecauseOfLuggager});
    EXPECT_GT(deaths[0].where.z, 1.27f);
    EXPECT_LT(deaths[0].at, 86.0) << "14C's turn";
    EXPECT_TRUE(shelfBack);
    EXPECT_TRUE(binShut);
    EXPECT_NEAR(restagedAt.x, aisleX, 0.05f);
    EXPECT_NEAR(restagedAt.z, trapZ - 0.7f, 0.05f);
    EXPECT_EQ(restartedFor, "1R");
    ExpectCompleted(false);
}

// Taking the bag from the bin: KeepLuggage as soon as it leaves the row (z beyond -0.55);
// the player comes back without it beside his own row, the follower a metre behind, and the
// clock at 78 s. Carrier 14C, who took his bag while the death was shown, waited where he
// stood, so the warning still reaches him.
TEST_F(RejectedTakeOffPlay, CarryingTheBagOffPutsThePlayerBackBesideHisRowEmptyHanded) {
    Load("keep_luggage");
    const float seatZ = user->initialSeat->gameObject->transform().position().z;
    RewindWatch watch{Named("Luggager 14C"), Named("Follower 18B"), seatZ};
    bool bagAtResume = true;
    Play(250, [&] {
        if (Watch(watch)) bagAtResume = user->hasLuggage;
    });
    ASSERT_EQ(DeathCauses(), std::vector<Cause>{Cause::KeepLuggage});
    EXPECT_GT(deaths[0].where.z, -0.55f);
    EXPECT_NEAR(deaths[0].resumedAt, 78.0, 0.021);
    EXPECT_NEAR(deaths[0].resumedWhere.x, deaths[0].where.x, 0.1f);
    EXPECT_NEAR(deaths[0].resumedWhere.z, seatZ, 0.05f);
    EXPECT_NEAR(watch.followerBehind, 1.0f, 0.05f);
    EXPECT_FALSE(bagAtResume);
    ExpectCarrierWaited(watch);
    ExpectCompleted(false);
}

// Forcing the right overwing exit open onto the fire: FireDoor once, from the exit row; the
// opening stops there (the player never counts as out), the hatch is no longer opening, and
// the player comes back on "WingsAisleRespawnPlace" with the follower 1.7 m behind. Carrier
// 10B, who took his bag while the fire was shown, waited where he stood for the player.
TEST_F(RejectedTakeOffPlay, OpeningTheBurningOverwingExitPutsThePlayerBackOnTheAisle) {
    Load("fire_door");
    const Vector3 respawn = PositionOf("WingsAisleRespawnPlace");
    RewindWatch watch{Named("Luggager 10B"), Named("Follower 18B"), respawn.z};
    Door* hatch = level->rightOverwingDoor.get();
    std::string exitDuringDeath;
    bool openingAtResume = true;
    const Door* openedDoor = nullptr;  // read while the level runs: the debriefing ends its manager
    Play(250, [&] {
        if (DunmereErrorManager* m = DunmereErrorManager::errorManagerInstance.get(); m && m->openedDoor)
            openedDoor = m->openedDoor.get();
        if (Watch(watch)) openingAtResume = hatch->opening;
        else if (deaths.size() == 1 && deaths[0].resumedAt < 0) exitDuringDeath += user->chosenExit;
    });
    ASSERT_EQ(DeathCauses(), std::vector<Cause>{Cause::FireDoor});
    EXPECT_EQ(openedDoor, hatch);
    EXPECT_GT(deaths[0].where.x, 0.5f) << "raised in the exit row";
    EXPECT_EQ(exitDuringDeath, "");
    EXPECT_FALSE(openingAtResume);
    EXPECT_NEAR(deaths[0].resumedWhere.x, respawn.x, 0.05f);
    EXPECT_NEAR(deaths[0].resumedWhere.z, respawn.z, 0.05f);
    EXPECT_NEAR(watch.followerBehind, 1.7f, 0.05f);
    ExpectCarrierWaited(watch);
    ExpectCompleted(false);
}

// Lingering in the door-1R area: the crew calls the player over and after 10 s there he is
// burnt (BurstOnAisle); he comes back at "DoorAisleRespawnPlace", outside the area.
TEST_F(RejectedTakeOffPlay, LingeringAtDoor1RBurnsAfterTenSeconds) {
    Load("door_1r");
    const Vector3 respawn = PositionOf("DoorAisleRespawnPlace");
    engine::AudioSource* voice = level->flightAssistant->gameObject().GetComponent<engine::AudioSource>();
    double entered = -1;
    std::vector<std::string> cues;  // the crew member's clips, as they change
    Play(250, [&] {
        if (entered < 0 && level->postDoor1RCollider && level->postDoor1RCollider->userIsIn) entered = level->LevelTime();
        std::string clip = voice->clip() ? voice->clip()->path() : "";
        if (!clip.empty() && (cues.empty() || cues.back() != clip)) cues.push_back(clip);
    });
    ASSERT_EQ(DeathCauses(), std::vector<Cause>{Cause::BurstOnAisle});
    EXPECT_NEAR(deaths[0].at - entered, 10.0, 0.1);
    // "Come here, use this exit" past the last carrier, "jump and run away" at the front
    // doors, "come here" again in the door-1R area, and "jump" once more back at the doors.
    const std::string f = "Sounds/DunmereSounds/LV_RejectedTakeOff/English/";
    EXPECT_EQ(cues, (std::vector<std::string>{f + "FA01", f + "FA02", f + "FA01", f + "FA02"}));
    EXPECT_NEAR(deaths[0].resumedWhere.x, respawn.x, 0.05f);
    EXPECT_NEAR(deaths[0].resumedWhere.z, respawn.z, 0.05f);
    ExpectCompleted(false);
}

// Standing idle outside for 40 s: HurtInUnsafeArea; the player comes back on the left
// outside respawn place (his exit, 1L, is on the left) and walks on to safety.
TEST_F(RejectedTakeOffPlay, IdlingOutsideHurtsAndPutsThePlayerOnTheLeftRespawnPlace) {
    Load("idle_outside");
    const Vector3 respawn = PositionOf("ExternalRespawnPlaceL");
    double landed = -1;
    Play(250, [&] {
        if (landed < 0 && !user->chosenExit.empty() && user->CurrentLeafName() == "Idle") landed = level->LevelTime();
    });
    ASSERT_EQ(DeathCauses(), std::vector<Cause>{Cause::HurtInUnsafeArea});
    EXPECT_NEAR(deaths[0].at - landed, 40.0, 0.1);
    EXPECT_NEAR(deaths[0].resumedWhere.x, respawn.x, 0.05f);
    EXPECT_NEAR(deaths[0].resumedWhere.z, respawn.z, 0.05f);
    ExpectCompleted(false);
}

}  // namespace
