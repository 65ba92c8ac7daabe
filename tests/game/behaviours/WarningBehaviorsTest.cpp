/*
 * Exercises passengers that warn, redirect or hesitate near an exit. A test gives a passenger a
 * behaviour by name through Ask, advances the simulation with w.Step, and then reads the outcome
 * from the animator flags, the voice source, lookAtUser, subtitles and the logger's event list.
 * The zone, exit and aisle place are built in the fixture's constructor, before a behaviour is
 * asked to act on "1L". Player input is imitated by setting the zone's userIsIn or by moving
 * playerObject, so steps must follow such a change before results are read.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "game/behaviours/ExitStanderBehaviors.h"
#include "game/cabin/RedirectCollider.h"
#include "game/common/Utils.h"
#include "game/interface/SubtitleManager.h"
#include "game/runtime/SimulationManagerForDunmere.h"
#include "game/services/DunmereLogger.h"
#include "tests/game/behaviours/BehaviorFixture.h"

namespace {

using engine::Vector3;

class WarningTest : public BehaviorTest {
protected:
    WarningTest() {
        engine::GameObject* services = w.world.CreateGameObject("Services");
        logger = services->AddComponent<DunmereLogger>();
        subtitles = services->AddComponent<SubtitleManager>();
        w.manager->useSubtitles = true;
        engine::GameObject* zoneObject = w.world.CreateGameObject("RedirectCollider1L");
        zoneObject->transform().SetPosition({0.2f, 1, 3});
        zone = zoneObject->AddComponent<RedirectCollider>();
        // Child of the zone turned half round, so its facing differs from that of the zone itself.
        w.world.CreateGameObject("RPlaceholder", &zoneObject->transform())
            ->transform()
            .SetRotation(engine::Quaternion::Euler(0, 180, 0));
        engine::GameObject* exit = w.world.CreateGameObject("1L");
        exit->transform().SetPosition({-1.8f, 0, 10});
        // Child of the exit but placed in world coordinates: the warner is later expected at (0,
        // 0, 10), not offset by the exit's x of -1.8.
        place = w.world.CreateGameObject("AislePlace", &exit->transform());
        place->transform().SetPosition({0, 0, 10});
        w.Step();
    }
    // Scans the whole list, skips other event types through the null cast, and adds each
    // comparison as 0 or 1. The total is cumulative, so tests that reuse the log compare it with
    // an earlier count.
    int WrongDirections() const {
        int n = 0;
        for (auto& e : logger->eventList)
            if (auto* r = dynamic_cast<DunmereNonFatalErrorLogEventType*>(e.get()))
                n += r->errorCause == NonFatalErrorCause::WrongDirection;
        return n;
    }
    static engine::AudioSource& Voice(::Person& p) { return *p.gameObject().GetComponent<engine::AudioSource>(); }

    DunmereLogger* logger;
    SubtitleManager* subtitles;
    RedirectCollider* zone;
    engine::GameObject* place;
};

TEST_F(WarningTest, ARedirectorTellsThePlayerOncePerStayInItsZone) {
    for (const char* name : {"CalmDownAndRedirect", "IdleWithLifeVestAndRedirect"}) {
        SCOPED_TRACE(name);
        Passenger* p = MakePerson(name, Vector3(2, 0, 0));
        // The log survives from one name to the next: two stays in the first pass leave 2, so the
        // second pass expects 3 and then 4.
        int before = WrongDirections();
        Ask(*p, name, "1L");
        w.Step(60);
        EXPECT_LT(Utils::FloorDistance(p->transform().position(), Vector3(0.2f, 0, 3)), 0.01f) << "at the zone";
        EXPECT_EQ(WrongDirections(), before);
        for (int stay = 1; stay <= 2; ++stay) {
            zone->userIsIn = true;
            // The flag stays set for 30 steps, yet the count may rise by just one; a warning
            // logged per step would fail here.
            w.Step(30);
            EXPECT_EQ(WrongDirections(), before + stay);
            EXPECT_TRUE(p->lookAtUser);
            EXPECT_TRUE(Anim(*p).GetBool("DMORedirect"));
            EXPECT_TRUE(Voice(*p).isPlaying());
            ASSERT_TRUE(subtitles->subtitleSentences);
            zone->userIsIn = false;
            w.Step(120);
            EXPECT_FALSE(p->lookAtUser);
            EXPECT_FALSE(Anim(*p).GetBool("DMORedirect"));
        }
        // The passenger remains in the world and shares the zone with the next one, so it is taken
        // off redirecting first.
        Ask(*p, "Idle");
        w.Step(2);
        zone->userIsIn = false;
    }
}

TEST_F(WarningTest, WithoutItsZoneARedirectorStaysWhereItIsAndSaysNothing) {
    Passenger* p = MakePerson("P", Vector3(2, 0, 0));
    // The constructor builds a zone for 1L and none for 4R.
    Ask(*p, "IdleWithLifeVestAndRedirect", "4R");
    w.Step(60);
    EXPECT_EQ(p->transform().position(), Vector3(2, 0, 0));
    EXPECT_EQ(WrongDirections(), 0);
}

TEST_F(WarningTest, TheCartsWarnerSpeaksToAnApproachingPlayerAndGivesEverythingBack) {
    Passenger* p = MakePerson("Warner", Vector3(0, 0, 8));
    // Added before Ask, so the capsule exists when the behaviour starts and widens it from 0.2 to
    // 0.35.
    auto* capsule = p->gameObject().AddComponent<engine::CapsuleCollider>();
    capsule->radius = 0.2f;
    auto* warner = static_cast<CheckDoorBlockedByCartsBehavior*>(Ask(*p, "CheckDoorBlockedByCarts", "1L"));
    w.Step(60);
    EXPECT_EQ(p->transform().position(), Vector3(0, 0, 10)) << "on the exit's aisle place";
    EXPECT_FLOAT_EQ(capsule->radius, 0.35f);
    EXPECT_FALSE(Voice(*p).isPlaying());

    // Ahead of the warner toward the front, looking back at it: within 120 degrees.
    playerObject->transform().SetPosition({0.6f, 0, 11});
    playerObject->transform().SetRotation(engine::Quaternion::Euler(0, 180, 0));
    w.Step();
    EXPECT_TRUE(Voice(*p).isPlaying());
    EXPECT_TRUE(p->lookAtUser);
    // Pointing is checked later than speech: 100 steps make 2 s, so one step is 0.02 s.
    w.Step(100);  // 2 s into the warning
    EXPECT_TRUE(Anim(*p).GetBool("DMOPointOppositeExit"));

    // A step follows the request before checking that the pose, voice, radius and gaze have been
    // given back.
    warner->SafelyDestroy();
    w.Step();
    EXPECT_FALSE(Anim(*p).GetBool("DMOPointOppositeExit"));
    EXPECT_FALSE(Voice(*p).isPlaying());
    EXPECT_FLOAT_EQ(capsule->radius, 0.2f);
    EXPECT_FALSE(p->lookAtUser);
}

TEST_F(WarningTest, ACartsWarnerSilencedByTheLevelStillLooksButSaysNothing) {
    struct Case {
        Vector3 player;
        float heading;
        bool approached;
    } cases[] = {
        {{0.6f, 0, 11}, 180, true},   // ahead toward the front, facing it
        {{0.3f, 0, 8.9f}, 0, true},   // behind, straight at it
        {{0.8f, 0, 8.9f}, 0, false},  // behind but beside it across the cabin
        {{0, 0, 12}, 180, false},     // too far
    };
    for (auto& c : cases) {
        // Sends the player far off so the new warner is not approached while it settles, before
        // noPlay is set.
        playerObject->transform().SetPosition({0, 0, -30});
        Passenger* p = MakePerson("Warner", Vector3(0, 0, 10));
        auto* warner = static_cast<CheckDoorBlockedByCartsBehavior*>(Ask(*p, "CheckDoorBlockedByCarts", "1L"));
        w.Step(60);
        warner->noPlay = true;
        playerObject->transform().SetPosition(c.player);
        playerObject->transform().SetRotation(engine::Quaternion::Euler(0, c.heading, 0));
        w.Step(3);
        EXPECT_EQ(p->lookAtUser, c.approached) << c.player.x << " " << c.player.z;
        EXPECT_FALSE(Voice(*p).isPlaying());
        EXPECT_FALSE(Anim(*p).GetBool("DMOPointOppositeExit"));
        // Later cases put another warner on the same spot, so this one must stop reacting first.
        Ask(*p, "Idle");
        w.Step(2);
    }
}

TEST_F(WarningTest, AHesitatingPassengerPicksTheSoftenedClipInANonFearfulLevel) {
    auto* level = w.world.CreateGameObject("Level")->AddComponent<SimulationManagerForDunmere>();
    level->isNonFearful = true;
    // The instance is static and outlives the test, so it is swapped before the passenger starts
    // hesitating and put back at the end. The checks between are EXPECTs, which let a failing test
    // still reach the restore.
    SimulationManager::simulationManagerInstance = level;
    Passenger* p = MakePerson("P", Vector3(0, 0, 10));
    Ask(*p, "HesitateAtExit", "1L");
    w.Step(2);
    EXPECT_EQ(Voice(*p).clip()->path(), "Sounds/DunmereSounds/PS_Hesitating_Pre_NF");
    EXPECT_TRUE(Anim(*p).GetBool("HesitatingAtExit"));
    SimulationManager::simulationManagerInstance = w.manager;
}

}  // namespace
