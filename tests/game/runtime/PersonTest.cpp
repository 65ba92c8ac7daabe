/*
 * Runs people in a small world and checks what they do frame by frame: starting and ending
 * behaviours, taking seats, wearing masks, finding aisle zones and turning the head. The later
 * tests use a manager for generated missions, under which people replace their own behaviour when
 * flames, smoke, luggage or a shut door call for it. Tests set fields on a person, step the world
 * and read the person or the event log. Frames last 20 ms, so the step counts stand for times and
 * often lie just before or just after a limit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/Door.h"
#include "game/common/Utils.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/SimulationManagerForMG.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using engine::Vector3;
using Names = std::vector<std::string>;

// Three frames are needed from one behaviour to the next: the first logs the start and completes
// it, the second logs the end and clears mainBehavior, the third starts Idle. Code that reads
// mainBehavior must therefore cope with null in between.
TEST(PersonTest, ACompletedBehaviorEndsInOneFrameAndIdleStartsTheNext) {
    RuntimeWorld w;
    Passenger* p = w.AddPerson("P");
    auto wait = RuntimeWorld::Request("Wait", "1L");
    auto guard = std::make_shared<Schemas::AtomicBooleanConditionType>();
    wait->BooleanCondition = guard;  // AlwaysTrue: done on its first frame
    p->SetTrackBehavior(wait);
    EXPECT_EQ(p->currentLeafBehavior, wait);
    w.Step();
    EXPECT_EQ(w.Events(), (Names{"+Wait/1L"}));
    EXPECT_TRUE(p->mainBehavior->completed);
    w.Step();
    EXPECT_EQ(w.Events(), (Names{"+Wait/1L", "-Wait/1L"}));
    EXPECT_FALSE(p->mainBehavior) << "gone with its frame; the person asks for Idle on the next";
    w.Step();
    EXPECT_EQ(w.Events().back(), "+Idle");
    EXPECT_EQ(p->CurrentLeafName(), "Idle");
}

// The running Idle is ended inside SetTrackBehavior itself, before any step, and the refused
// request leaves no entry in the log. The person is without a behaviour until the next frame
// brings Idle back.
TEST(PersonTest, ARequestNoClassCarriesEndsTheRunningOneAndIdleFollows) {
    RuntimeWorld w;
    Passenger* p = w.AddPerson("P");
    w.Step();
    ASSERT_EQ(p->MainBehaviorName(), "Idle");
    p->SetTrackBehavior(RuntimeWorld::Request("IdleNoOxygenKO"));
    EXPECT_FALSE(p->mainBehavior);
    w.Step();
    EXPECT_EQ(p->MainBehaviorName(), "Idle");
    EXPECT_EQ(w.Events(), (Names{"+Idle", "-Idle", "+Idle"}));
}

// Giving up the seat hangs the person under the object named "Characters" instead of the seat.
// Pitch and roll go but the heading stays: Euler(20, 30, 10) becomes a plain turn of 30 degrees.
// The seat is remembered both as the previous and as the initial one.
TEST(PersonTest, LeavingTheSeatFreesItAndLevelsThePerson) {
    RuntimeWorld w;
    engine::GameObject* group = w.world.CreateGameObject("Characters");
    Passenger* p = w.AddPerson("P");
    auto seat = std::make_shared<Seat>();
    seat->gameObject = w.world.CreateGameObject("C07");
    p->AssignInitialSeat(seat);
    EXPECT_FALSE(seat->free);
    EXPECT_EQ(p->transform().parent(), &seat->gameObject->transform());
    p->transform().SetRotation(engine::Quaternion::Euler(20, 30, 10));
    p->AssignSeat(nullptr);
    EXPECT_TRUE(seat->free);
    EXPECT_EQ(p->prevSeat, seat);
    EXPECT_EQ(p->initialSeat, seat);
    EXPECT_EQ(p->transform().parent(), &group->transform());
    Vector3 e = p->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
    EXPECT_NEAR(Utils::Heading(p->transform().rotation()), 30, 0.5);
}

// The body stands at the origin, so the local position of the placeholder is also the world
// position expected of the mask. The child "Top" has one offset for sitting upright and another
// for bracing, and it must change in the first frame after isBracing does.
TEST(PersonTest, TheWornMaskFollowsThePlaceholderAndTheBrace) {
    RuntimeWorld w;
    engine::GameObject* body = w.world.CreateGameObject("P");
    w.world.CreateGameObject("MaskPlaceholder", &body->transform())->transform().SetLocalPosition({0, 1.5f, 0.2f});
    Passenger* p = body->AddComponent<Passenger>();
    engine::GameObject* mask = w.world.CreateGameObject("OxygenMask");
    engine::GameObject* top = w.world.CreateGameObject("Top", &mask->transform());
    p->oxygenMask = mask;
    w.Step();
    EXPECT_EQ(mask->transform().position(), Vector3(0, 1.5f, 0.2f));
    EXPECT_EQ(top->transform().localPosition(), Vector3(0.15f, 0, 0.15f));
    p->isBracing = true;
    w.Step();
    EXPECT_EQ(top->transform().localPosition(), Vector3(0.04f, 0, 0.19f));
    p->isSeated = false;
    w.Step();
    EXPECT_FALSE(p->oxygenMask) << "only a seated person wears its mask";
}

// Puts a mask on the person in its own step, which runs after the person's.
class MaskGiver : public engine::Component {
public:
    Person* person = nullptr;
    // Null means there is nothing to hand over.
    engine::GameObject* mask = nullptr;

protected:
    // The person's own step is already over in this frame, so FollowMask is called here to bring
    // the mask to the placeholder before the frame ends. Clearing the field makes it a single
    // handover; otherwise the mask would be put back on after the person had dropped it.
    void Update() override {
        if (!mask) return;
        person->oxygenMask = mask;
        person->FollowMask();
        mask = nullptr;
    }
};

TEST(PersonTest, AMaskPutOnAfterFramesWithoutOneIsCarriedFromThatFrameOn) {
    // Without a mask the person sits out the late steps; whichever way one comes, it must
    // be at the placeholder at the end of the frame it came in, every time it comes.
    enum class Way { BetweenFrames, DuringTheFrame };
    for (Way way : {Way::BetweenFrames, Way::DuringTheFrame}) {
        SCOPED_TRACE(way == Way::BetweenFrames ? "set between frames" : "set by a later step");
        RuntimeWorld w;
        engine::GameObject* body = w.world.CreateGameObject("P");
        engine::GameObject* place = w.world.CreateGameObject("MaskPlaceholder", &body->transform());
        place->transform().SetLocalPosition({0, 1.5f, 0.2f});
        Passenger* p = body->AddComponent<Passenger>();
        auto* giver = w.world.CreateGameObject("Giver")->AddComponent<MaskGiver>();
        giver->person = p;
        engine::GameObject* mask = w.world.CreateGameObject("OxygenMask");
        w.Step(3);
        // The placeholder moves between the two rounds, so a mask still lying where the first
        // round left it, at z 0.2, fails the second, which expects 0.4.
        for (float z : {0.2f, 0.4f}) {
            place->transform().SetLocalPosition({0, 1.5f, z});
            if (way == Way::BetweenFrames) p->oxygenMask = mask;
            else giver->mask = mask;
            w.Step();
            EXPECT_EQ(mask->transform().position(), Vector3(0, 1.5f, z));
            p->isSeated = false;  // off again: the next one comes after more frames without
            w.Step(3);
            ASSERT_FALSE(p->oxygenMask);
            p->isSeated = true;
            w.Step();
        }
    }
}

// Taking a seat does not clear the zones by itself; the next look does. The first step looks at
// once, 24 more frames make 0.48 s and change nothing, and another two make 0.52 s, past the half
// second.
TEST(PersonTest, AisleZonesAreTakenWhileStandingAndDroppedOnASeat) {
    RuntimeWorld w;
    w.manager->noAnimDistance = 0.0f;  // a zero setting must not break the throttle
    engine::GameObject* player = w.world.CreateGameObject("Player");
    player->SetTag("Player");
    player->transform().SetPosition({0, 0, 40});
    engine::GameObject* zone = w.world.CreateGameObject("Doors1");
    zone->transform().SetPosition({0, 1, 0});
    zone->AddComponent<engine::BoxCollider>()->isTrigger = true;
    zone->AddComponent<Aisle>();
    Passenger* p = w.AddPerson("P");
    w.Step();
    ASSERT_EQ(p->currentAisles.size(), 1u);
    EXPECT_EQ(p->currentAisles[0]->gameObject().name(), "Doors1");
    p->AssignSeat(std::make_shared<Seat>());
    w.Step(24);
    EXPECT_EQ(p->currentAisles.size(), 1u) << "looked at most every half second";
    w.Step(2);
    EXPECT_TRUE(p->currentAisles.empty());
    // Comparisons with NaN are false, so a NaN here would upset every later test of whether a look
    // is due.
    EXPECT_FALSE(std::isnan(p->detectCollisionTime));
}

TEST(PersonTest, ZonesAndPeopleFindEachOtherOnWhateverLayersTheyAreOn) {
    // Both looks skip the layers nobody of their kind is on: a layer changed since, or
    // somebody new on a layer of its own, must still be seen.
    RuntimeWorld w;
    // The zone is scaled up to take in everybody in this test, standing at x -1, 0 and 1.
    engine::GameObject* zoneObject = w.world.CreateGameObject("Doors1");
    zoneObject->transform().SetPosition({0, 1.1f, 0});
    zoneObject->transform().SetLocalScale({4, 2.2f, 4});
    zoneObject->AddComponent<engine::BoxCollider>()->isTrigger = true;
    Aisle* zone = zoneObject->AddComponent<Aisle>();
    std::vector<Passenger*> people;
    // People are named by their place in the list, P0 and P1, and each gets a collider as well as
    // a layer.
    auto addPerson = [&](float x, int layer) {
        Passenger* p = w.AddPerson("P" + std::to_string(people.size()), {x, 0, 0});
        p->gameObject().AddComponent<engine::CapsuleCollider>()->radius = 0.2f;
        p->gameObject().SetLayer(layer);
        people.push_back(p);
    };
    addPerson(-1.0f, 0);
    addPerson(1.0f, 9);
    // The changes add up: a layer set in one case still holds in those after it. The expected
    // count is 2 for the first three cases and 3 once the late passenger is there.
    const struct {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"as made", [] {}},
        {"a person on another layer", [&] { people[0]->gameObject().SetLayer(17); }},
        {"the zone on another layer", [&] { zoneObject->SetLayer(21); }},
        {"a passenger added to an object on a layer nobody was on", [&] {
             // The object spends 60 frames on layer 27 with a collider but without a Passenger.
             // The layer is thus in use before anybody is on it, and adding the component, not the
             // object, has to bring it into the looks.
             engine::GameObject* go = w.world.CreateGameObject("Late");
             go->SetLayer(27);
             go->AddComponent<engine::CapsuleCollider>()->radius = 0.2f;
             w.Step(60);
             people.push_back(go->AddComponent<Passenger>());
         }},
    };
    for (const auto& c : cases) {
        c.make();
        w.Step(60);  // a count of the zone and a look of everybody since
        // The two directions are checked apart: the zone counts the people inside it, and each
        // person lists the zone.
        EXPECT_EQ(zone->insidePersonsCount, int(people.size())) << c.change;
        for (Passenger* p : people)
            EXPECT_EQ(p->currentAisles.size(), 1u) << c.change << ": " << p->gameObject().name();
    }
}

TEST(PersonTest, APersonStandingStillSeesTheZonesChangeAroundIt) {
    // Its looks from one spot repeat while the zones stand; each change must still be seen.
    RuntimeWorld w;
    // Makes a trigger box that is also an Aisle. Both are needed for a person to see it as a zone,
    // as the bare box below shows.
    auto zoneAt = [&](const char* name, engine::Vector3 at) {
        engine::GameObject* go = w.world.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->isTrigger = true;
        go->AddComponent<Aisle>();
        return go;
    };
    engine::GameObject* doors = zoneAt("Doors1", {0, 1, 0});
    Passenger* p = w.AddPerson("P");
    // An entry whose Aisle no longer exists reads as "gone", so a stale entry fails the comparison
    // with a clear name.
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& a : p->currentAisles) out.push_back(a ? a->gameObject().name() : "gone");
        return out;
    };
    engine::GameObject* bare = nullptr;
    // Each case starts from the scene the last one left. The expected names are compared in order,
    // so a zone that turns up later must also come later in the list. The destroy case removes
    // just the Aisle component: its object and box stay, yet the zone must vanish.
    const struct {
        const char* change;
        std::function<void()> make;
        Names seen;
    } cases[] = {
        {"as made", [] {}, {"Doors1"}},
        {"the zone moved away", [&] { doors->transform().SetPosition({5, 1, 0}); }, {}},
        {"the zone moved back", [&] { doors->transform().SetPosition({0, 1, 0}); }, {"Doors1"}},
        {"a second zone made", [&] { zoneAt("WingsTo1", {0, 1.2f, 0}); }, {"Doors1", "WingsTo1"}},
        {"a bare box made", [&] {
             bare = w.world.CreateGameObject("WingDoors");
             bare->transform().SetPosition({0, 0.6f, 0});
             bare->AddComponent<engine::BoxCollider>()->isTrigger = true;
         }, {"Doors1", "WingsTo1"}},
        {"the bare box made a zone", [&] { bare->AddComponent<Aisle>(); }, {"Doors1", "WingsTo1", "WingDoors"}},
        {"a zone's collider off", [&] { doors->GetComponent<engine::BoxCollider>()->SetEnabled(false); },
         {"WingsTo1", "WingDoors"}},
        {"a zone destroyed", [&] { w.world.Destroy(w.world.Find("WingsTo1")->GetComponent<Aisle>()); }, {"WingDoors"}},
        {"a zone shrunk away", [&] { bare->transform().SetLocalScale({0.1f, 0.1f, 0.1f}); }, {}},
    };
    for (const auto& c : cases) {
        c.make();
        // Looks come at most every half second, and 30 frames are 0.6 s, so at least one falls
        // after the change.
        w.Step(30);  // a look since
        EXPECT_EQ(names(), c.seen) << c.change;
    }
}

// The weight moves by 0.05 a frame in either direction: ten frames give 0.5, twenty give 1, and
// twenty more without lookAtUser bring it back to 0. The animator must be given the same weight.
TEST(PersonTest, TheHeadTurnsToThePlayerOverTwentyFrames) {
    RuntimeWorld w;
    engine::GameObject* go = w.world.CreateGameObject("P");
    auto* animator = go->AddComponent<engine::Animator>("Animation/Passenger");
    Passenger* p = go->AddComponent<Passenger>();
    p->lookAtUser = true;
    w.Step(10);
    EXPECT_NEAR(p->lookAtWeight, 0.5f, 1e-4);
    w.Step(10);
    EXPECT_FLOAT_EQ(p->lookAtWeight, 1.0f);
    EXPECT_FLOAT_EQ(animator->lookAtWeight(), 1.0f);
    p->lookAtUser = false;
    w.Step(20);
    EXPECT_FLOAT_EQ(p->lookAtWeight, 0.0f);
}

// The crew member is made far away at (50, 0, 50), so it can only pass by really being moved. It
// also becomes a child of the placeholder, and shouldInitPosition is cleared once that is done.
TEST(PersonTest, CrewMembersStartAtTheirPlaceholder) {
    RuntimeWorld w;
    engine::GameObject* place = w.world.CreateGameObject("CSeat1L");
    place->transform().SetPosition({1, 0, 5});
    CrewMember* c = w.AddPerson<CrewMember>("Flight Assistant", {50, 0, 50});
    c->AssignInitialPosition(std::make_shared<PlaceholderPosition>(place));
    w.Step();
    EXPECT_EQ(c->transform().position(), Vector3(1, 0, 5));
    EXPECT_EQ(c->transform().parent(), &place->transform());
    EXPECT_FALSE(c->shouldInitPosition);
}

// ---------------------------------------------------------------- generated missions

class GeneratedMissionManager : public SimulationManagerForMG {
protected:
    // With its steps emptied this manager starts nothing on its own. It lends the tests its type,
    // its settings and its event queue.
    void Start() override {}
    void Update() override {}
    void LateUpdate() override {}
};

// World for people who replan. The behaviour events are read from the queue of mg here, so
// Requests takes the place of the Events method of RuntimeWorld.
class ReplanningTest : public ::testing::Test {
protected:
    // The still manager is switched off before the mission manager is made, leaving one active.
    // The step lets the new one start before a test adds people.
    ReplanningTest() {
        w.manager->SetEnabled(false);
        mg = w.world.CreateGameObject("MG")->AddComponent<GeneratedMissionManager>();
        w.Step();
    }
    // The person walks the aisle to the exit (a stand-in for the walking step).
    void Walking(Person& p, const std::string& leaf, const std::string& exit) {
        // The Wait gives the person a running behaviour with the exit as its target. The leaf is
        // then overwritten by hand, so that the person seems to be in the given walking step
        // without any walking taking place.
        p.SetTrackBehavior(RuntimeWorld::Request("Wait", exit));
        p.currentLeafBehavior = RuntimeWorld::Request(leaf, exit);
    }
    // Names of the started behaviours in order, without their targets; ended ones are left out.
    Names Requests() const {
        Names out;
        for (auto& e : mg->runtimeEventQueue)
            if (e.started) out.push_back(e.action);
        return out;
    }

    RuntimeWorld w;
    GeneratedMissionManager* mg = nullptr;
};

// The limit is about two seconds: 99 frames are 1.98 s and leave the passenger up, 101 are 2.02 s.
// By then both the flag and the new behaviour must be there. The ten frames after that show that
// the knockout is not asked for again while the flames last.
TEST_F(ReplanningTest, APassengerInFlamesIsKnockedOutOnTheSameFrame) {
    Passenger* p = w.AddPerson("P");
    p->insideFlames = true;
    w.Step(99);
    EXPECT_FALSE(p->koInFlames);
    w.Step(2);
    EXPECT_TRUE(p->koInFlames);
    EXPECT_EQ(p->MainBehaviorName(), "IdleFlamesKO");
    EXPECT_EQ(p->mainBehavior->healthCondition, Schemas::HealthConditionType::Dead);
    w.Step(10);
    Names asked = Requests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "IdleFlamesKO"), 1) << "asked once";
}

// After 101 frames, 2.02 s, in smoke the exit is asked for again in its bent-down form, with the
// same target. The second call of Walking puts the passenger into the bent-down leaf, from which
// clear air must lead back to the upright form within 200 frames, or 4 s.
TEST_F(ReplanningTest, SmokeBendsTheWalkDownAndClearAirStraightensIt) {
    Passenger* p = w.AddPerson("P");
    Walking(*p, "MoveOnAisle", "1L");
    p->insideSmoke = true;
    w.Step(101);
    EXPECT_EQ(p->MainBehaviorName(), "ExitPlane_BentDown");
    EXPECT_EQ(p->MainBehaviorTarget(), "1L");
    Walking(*p, "MoveOnAisleBentDown", "1L");
    p->insideSmoke = false;
    w.Step(200);
    EXPECT_EQ(p->MainBehaviorName(), "ExitPlane");
}

// The plain ExitPlane is replaced within one step by the variant with luggage. Only the name
// changes; the target must survive.
TEST_F(ReplanningTest, APassengerWhoTakesLuggageAsksForItOnTheWayOut) {
    Passenger* p = w.AddPerson("P");
    p->errorType = Schemas::ErrorType::TakeLuggage;
    p->SetTrackBehavior(RuntimeWorld::Request("ExitPlane", "1L"));
    w.Step();
    EXPECT_EQ(p->MainBehaviorName(), "ExitPlane_WithLuggage");
    EXPECT_EQ(p->MainBehaviorTarget(), "1L");
}

// The test makes no Door and marks 1L as unusable, so there is no other exit to turn to. The
// request must not keep the passenger heading for 1L.
TEST_F(ReplanningTest, NoUsableExitLeftMeansIdle) {
    Passenger* p = w.AddPerson("P");
    p->plane = std::make_shared<Airplane>(Schemas::AircraftModelType::AirbusA320);
    p->unusableExits = {"1L"};
    p->SetTrackBehavior(RuntimeWorld::Request("ExitPlane", "1L"));
    w.Step();
    EXPECT_EQ(p->MainBehaviorName(), "Idle");
}

// No door 2R exists here, so the condition cannot come true. The crew member gives up after about
// a second: 49 frames are 0.98 s and change nothing, 52 are 1.04 s. The exit is then noted as
// unusable and becomes the target to block.
TEST_F(ReplanningTest, ADoorThatStaysShutBecomesUnusableAndTheCrewBlocksIt) {
    CrewMember* c = w.AddPerson<CrewMember>("Crew");
    auto wait = RuntimeWorld::Request("Wait", "2R");
    auto openable = std::make_shared<Schemas::AtomicBooleanConditionType>();
    openable->Name = Schemas::AtomicBooleanConditionNameType::DoorIsOpenable;
    wait->BooleanCondition = openable;
    c->SetTrackBehavior(wait);
    w.Step(49);
    EXPECT_TRUE(c->unusableExits.empty());
    w.Step(3);
    EXPECT_EQ(c->unusableExits, Names{"2R"});
    EXPECT_EQ(c->MainBehaviorName(), "ReachAndBlockExit");
    EXPECT_EQ(c->MainBehaviorTarget(), "2R");
}

TEST_F(ReplanningTest, TheCrewSentToAssistWaitsForTheDoorToBeOpenableAndBlocksOneThatStaysShut) {
    Door* door = w.world.CreateGameObject("2R")->AddComponent<Door>();
    door->isFloorLevel = true;
    CrewMember* c = w.AddPerson<CrewMember>("Crew");
    w.Step();
    c->SetTrackBehavior(RuntimeWorld::Request("ReachAndAssistOnExit", "2R"));
    bool waited = false;
    // The 300 frames, 6 s, are just an upper bound; the loop ends as soon as the crew member turns
    // to blocking. Whether it ever waited is gathered on the way, since the Wait is over by the
    // end.
    for (int i = 0; i < 300 && c->MainBehaviorName() != "ReachAndBlockExit"; ++i) {
        w.Step();
        waited = waited || c->CurrentLeafName() == "Wait";
        // At the exit at once (a stand-in for the walk).
        if (c->CurrentLeafName() == "MoveOnAisle" && c->mainBehavior && c->mainBehavior->subBehavior)
            c->mainBehavior->subBehavior->completed = true;
        ASSERT_FALSE(door->opening) << "a door that may not be opened stays shut";
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(c->MainBehaviorName(), "ReachAndBlockExit");
    EXPECT_EQ(c->unusableExits, Names{"2R"});

    // The second half repeats the request with a door that may be opened. The leaf must not be
    // Wait in any frame, and the door has to start opening within 20 frames.
    Door* openable = w.world.CreateGameObject("1R")->AddComponent<Door>();
    openable->isFloorLevel = true;
    CrewMember* other = w.AddPerson<CrewMember>("Other");
    w.Step();
    openable->openable = true;
    other->SetTrackBehavior(RuntimeWorld::Request("ReachAndAssistOnExit", "1R"));
    for (int i = 0; i < 20 && !openable->opening; ++i) {
        w.Step();
        EXPECT_NE(other->CurrentLeafName(), "Wait");
        if (other->CurrentLeafName() == "MoveOnAisle" && other->mainBehavior && other->mainBehavior->subBehavior)
            other->mainBehavior->subBehavior->completed = true;
    }
    EXPECT_TRUE(openable->opening) << "an openable door is opened without waiting";
}

// Being caught by flames would be a fresh reason to replan, but the crew member is already knocked
// out by the impact. The log must keep its two entries, the first Idle and the injury.
TEST_F(ReplanningTest, KnockedOutPeopleAreNotReplannedAgain) {
    CrewMember* c = w.AddPerson<CrewMember>("Crew");
    c->ForceKoAtImpact();
    w.Step(2);
    EXPECT_EQ(c->MainBehaviorName(), "IdleInjuredCrew");
    c->koInFlames = true;
    w.Step(5);
    EXPECT_EQ(c->MainBehaviorName(), "IdleInjuredCrew");
    EXPECT_EQ(Requests(), (Names{"Idle", "IdleInjuredCrew"}));
}

}  // namespace
