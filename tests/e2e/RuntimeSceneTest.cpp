// The runtime on its test scene "RuntimeTest" (scenario XML/Scenarios/RuntimeTest), headless,
// in 20 ms frames. The scenario clock starts at 10:00:00; frame n shows 10:00:00 + n x 20 ms.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/cabin/Door.h"
#include "game/cabin/OxygenMask.h"
#include "game/common/Utils.h"
#include "game/effects/CrewPersonalizationManager.h"
#include "game/effects/FireSource.h"
#include "game/effects/SmokeSource.h"
#include "game/interface/FadeInOut.h"
#include "game/runtime/BehaviorManager.h"
#include "game/runtime/CrewMember.h"
#include "game/runtime/QuorvinAudioSource.h"
#include "game/runtime/SimulationManagerForDunmere.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "game/services/DunmereLogger.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Names = std::vector<std::string>;

// Checks the runtime frame by frame on a small scene, from set-up through timed events to the
// debriefing and a rewind. SetUp loads the scene and steps once, so a test body begins after frame
// 1. Frame steps the world and turns the newly queued runtime events into short strings, and Until
// repeats it and files them by frame number, so a test can compare a whole stretch of behaviour
// with an exact map. With 20 ms a frame, an event due one second into the scenario belongs to
// frame 50.
class RuntimeSceneTest : public ::testing::Test {
protected:
    void Load() {
        ASSERT_TRUE(world.scenes().LoadScene("RuntimeTest"));
        // The handle is kept beside the raw pointer because it goes empty when the level is
        // destroyed, which sm can't show.
        level = SimulationManagerForDunmere::simulationManagerInstance.As<SimulationManagerForDunmere>();
        sm = level.get();
        ASSERT_TRUE(sm);
    }
    void SetUp() override {
        engine::Settings::DeleteAll();
        Load();
        Frame();
        user = sm->userPassenger.get();
        ASSERT_TRUE(user);
    }
    // One frame; the runtime events it appended, as "Subject+Action/Target" or "Subject-...".
    Names Frame() {
        // Events stay in the queue, so the size before the step marks where this frame's own
        // events begin.
        std::size_t before = sm->runtimeEventQueue.size();
        world.Step(0.02);
        Names out;
        // Leaving the scene destroys the manager, so the queue must not be read through sm after
        // that.
        if (!level) return out;  // the frame left the level scene (the debriefing loaded)
        for (std::size_t i = before; i < sm->runtimeEventQueue.size(); ++i) {
            const QuorvinRuntimeEvent& e = sm->runtimeEventQueue[i];
            // A start reads "Bob+Wait/first", an end "Bob-Wait/first"; without an object name the
            // slash is left out, as in "Bob+Idle".
            out.push_back((e.subject ? e.subject->name() : "?") + (e.started ? "+" : "-") + e.action +
                          (e.objectName.empty() ? "" : "/" + e.objectName));
        }
        return out;
    }
    // Steps up to that frame; the events of each frame on the way, by frame number.
    std::map<std::uint64_t, Names> Until(std::uint64_t frame, const std::string& subject = "") {
        std::map<std::uint64_t, Names> out;
        // The number is an absolute frame count, not a number of steps: Until(52) right after
        // SetUp makes 51 steps, and a frame already reached gives an empty map.
        while (world.time().frameCount < frame) {
            Names events = Frame();
            // Keeps the events that begin with the subject; an empty subject keeps them all.
            std::erase_if(events, [&](const std::string& e) { return !subject.empty() && e.rfind(subject, 0) != 0; });
            // Quiet frames get no entry, so comparing with an expected map also proves that
            // nothing else happened in between.
            if (!events.empty()) out[world.time().frameCount] = events;
        }
        return out;
    }
    Person* Named(const std::string& name) {
        // Passengers are searched before the crew, so a passenger wins if both had the name.
        for (auto& p : sm->passengers)
            if (p && p->gameObject().name() == name) return p.get();
        for (auto& c : sm->crew)
            if (c && c->gameObject().name() == name) return c.get();
        return nullptr;
    }
    std::string ParentName(Person* p) {
        engine::Transform* parent = p ? p->transform().parent() : nullptr;
        return parent ? parent->gameObject().name() : "";
    }

    engine::World world{7};
    engine::Handle<SimulationManagerForDunmere> level;
    SimulationManagerForDunmere* sm = nullptr;
    UserPassenger* user = nullptr;
};

TEST_F(RuntimeSceneTest, SetUpNamesParentsAndSeatsEveryone) {
    Names names;
    for (auto& p : sm->passengers) names.push_back(p->gameObject().name());
    EXPECT_EQ(names, (Names{"MaleUser", "Alice", "Bob", "Carol", "Passenger"}));
    EXPECT_EQ(&user->gameObject(), world.Find("MaleUser"));
    EXPECT_FALSE(user->passiveMode);
    EXPECT_EQ(user->gameObject().transform().Find(
                  "Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/Bip001 Head")->localScale(),
              Vector3::zero());
    struct Seated {
        const char* name;
        const char* seat;
    } seated[] = {{"MaleUser", "C07"}, {"Alice", "A07"}, {"Bob", "B07"}, {"Carol", "D08"}, {"Passenger", "F08"}};
    for (auto& s : seated) {
        Person* p = Named(s.name);
        ASSERT_TRUE(p) << s.name;
        // People are children of their seats, so a local position of zero means sitting exactly at
        // the seat's origin.
        EXPECT_EQ(ParentName(p), s.seat) << s.name;
        EXPECT_EQ(p->transform().localPosition(), Vector3::zero()) << s.name;
        EXPECT_FALSE(p->currentSeat->free);
    }
    EXPECT_EQ(dynamic_cast<Passenger*>(Named("Alice"))->initialSeat->row, 7);
    EXPECT_FALSE(world.Find("PassengerTemplates")) << "the templates go once everyone is made";
    EXPECT_FALSE(world.Find("CrewTemplates"));

    ASSERT_EQ(sm->crew.size(), 2u);
    // The crew is looked at one frame later than the passengers, after frame 2.
    Frame();
    for (auto [name, place, female] : {std::tuple{"Anna", "CSeat1L", true}, std::tuple{"Ben", "CSeat1R", false}}) {
        Person* c = Named(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(ParentName(c), place);
        EXPECT_EQ(c->gameObject().GetComponent<CrewPersonalizationManager>()->female, female);
    }

    EXPECT_TRUE(sm->simulationStarted);
    EXPECT_EQ(sm->simulationClockSpeed, 1.0f);
    EXPECT_TRUE(user->gameObject().GetComponent<UserControls>()->enabled()) << "switched on with the simulation";
    EXPECT_TRUE(sm->userCamera->enabled());
    EXPECT_FALSE(sm->evacuationIsOnWater);
}

// The player looks from a seated eye, below a standing one.
TEST_F(RuntimeSceneTest, ThePlayersViewFromTheSeatIsASeatedEye) {
    Until(5);
    ASSERT_TRUE(user->gameObject().GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName(
        "Seated.IdleSeated"));
    // Measured from the player's own position, so the height of the cabin floor drops out.
    float eye = sm->userCamera->transform().position().y - user->transform().position().y;
    EXPECT_GT(eye, 1.1f);
    EXPECT_LT(eye, 1.3f) << "a standing eye is 1.67 m up";
}

// The set-up runs in the start steps of frame 1, so the people it makes take their first
// step on frame 2; events due at 10:00:01 come due on frame 50.
TEST_F(RuntimeSceneTest, EventsOfOneTimeStampArriveOnConsecutiveFrames) {
    // Both waits are due at 10:00:01, which is 50 x 20 ms. One is handed over per frame, so the
    // second ends the first on frame 51; going on to 52 shows that nothing more follows.
    auto bob = Until(52, "Bob");
    EXPECT_EQ(bob, (std::map<std::uint64_t, Names>{{2, {"Bob+Idle"}},
                                                  {50, {"Bob-Idle", "Bob+Wait/first"}},
                                                  {51, {"Bob-Wait/first", "Bob+Wait/second"}}}));
}

// Carol's wait, handed over on frame 1, guards on DoorIsOpenable; the door becomes openable
// at 10:00:02 (frame 100), the wait completes in that frame, is ended in the next, and
// "Idle" starts a frame later.
TEST_F(RuntimeSceneTest, WaitForAnOpenableDoorEndsTheFrameAfterItOpensThenIdle) {
    ASSERT_EQ(Named("Carol")->MainBehaviorName(), "Wait");
    Until(99);
    EXPECT_FALSE(sm->doors.at(0)->openable);
    EXPECT_FALSE(Named("Carol")->mainBehavior->completed);
    Frame();
    EXPECT_TRUE(sm->doors.at(0)->openable);
    EXPECT_TRUE(Named("Carol")->mainBehavior->completed);
    // The completing frame 100 is already past, so the map starts with the end on 101 and Idle on
    // 102; the quiet frame 103 proves there is no further change.
    auto carol = Until(103, "Carol");
    EXPECT_EQ(carol, (std::map<std::uint64_t, Names>{{101, {"Carol-Wait/1L"}}, {102, {"Carol+Idle"}}}));
}

TEST_F(RuntimeSceneTest, ASequenceSkipsItsFalseStepAndGivesItsTargetOn) {
    // Added before frame 50, when Alice's event asks for this sequence by name.
    world.FindObjectOfType<BehaviorManager>()->complexBehaviors.push_back(
        Schemas::ReadDocument<Schemas::ComplexBehaviorType>(
            SequenceXml("RuntimeTestSteps", {{"", "Wait", "ParentTarget", false, "AlwaysTrue"},
                                             {"DoorIsOpen", "Wait", "ParentTarget"},
                                             {"", "Wait", "7A", false, "AlwaysTrue"}}),
            "steps")
            .value());
    auto alice = Until(61, "Alice");
    // ParentTarget turns into the sequence's own target 1L, while the last step keeps its literal
    // 7A. The middle step needs an open door and leaves no event between 53 and 55. The sequence
    // itself ends on 59, two frames after its last step.
    EXPECT_EQ(alice, (std::map<std::uint64_t, Names>{{2, {"Alice+Idle"}},
                                                    {50, {"Alice-Idle", "Alice+RuntimeTestSteps/1L"}},
                                                    {51, {"Alice+Wait/1L"}},
                                                    {53, {"Alice-Wait/1L"}},
                                                    {55, {"Alice+Wait/7A"}},
                                                    {57, {"Alice-Wait/7A"}},
                                                    {59, {"Alice-RuntimeTestSteps/1L"}},
                                                    {60, {"Alice+Idle"}}}));
}

TEST_F(RuntimeSceneTest, SeatedWithTheBeltFastenedAndMasksDownThePlayerIsOfferedItsActions) {
    user->hasSeatBeltFastened = true;
    sm->TriggerMasks();
    Frame();
    Names offers;
    // The list is compared in full and in order, so an extra offer or a changed order fails as
    // well.
    for (auto& b : user->avaiableBehaviors) offers.push_back(*b->Name + (b->Target ? "/" + *b->Target : ""));
    EXPECT_EQ(offers, (Names{"Brace", "StandUp", "TakeAndWearOxygenMask", "TakeAndWearLifeVest", "Push/Left",
                             "UnfastenSeatBelt"}));
    EXPECT_TRUE(sm->masksTriggered);
}

TEST_F(RuntimeSceneTest, ReachingASafeAreaOnLandEndsTheLevelIntoTheDebriefing) {
    // Made by hand so that the end of the level has a logger to mark as completed.
    DunmereLogger* logger = world.CreateGameObject("Logger")->AddComponent<DunmereLogger>();
    Until(520);  // the aircraft has come to rest
    GameObject* safe = world.Find("TerrainAttachedObjects/SafeAreas/SafeArea1");
    ASSERT_TRUE(safe);
    // Stands in for the evacuation itself: an exit is chosen, the seat is given up and the player
    // is put straight into the safe area.
    user->chosenExit = "1L";
    user->AssignSeat(nullptr);
    user->transform().SetPosition(safe->transform().position());
    std::uint64_t completed = 0;
    while (!completed && world.time().frameCount < 540) {
        Frame();
        // A clock speed of 0 is the sign that the level has ended; the frame is noted to time the
        // fade from it.
        if (sm->simulationClockSpeed == 0.0f) completed = world.time().frameCount;
    }
    ASSERT_TRUE(completed) << "the player's arrival ends the level";
    EXPECT_TRUE(user->scenarioCompleted);
    EXPECT_TRUE(logger->isCompleted);
    EXPECT_TRUE(FadeInOut::instance->alphaFader->IsFading());
    engine::DateTime stopped = sm->currentTime;
    // 54 frames are 1.08 s, one frame short of the 1.1 s after which the debriefing is requested.
    // The clock must not have moved and the request must not be there yet.
    Until(completed + 54);
    EXPECT_EQ(sm->currentTime, stopped);
    EXPECT_TRUE(world.scenes().loadRequests().empty() ||
                world.scenes().loadRequests().back() != SimulationManagerForDunmere::kDebriefingScene);
    Frame();
    ASSERT_FALSE(world.scenes().loadRequests().empty());
    EXPECT_EQ(world.scenes().loadRequests().back(), "DM_Debriefing_Mobile") << "1.1 s after the fade began";
}

TEST_F(RuntimeSceneTest, RewindRebuildsTheHazardsAndTheTracksCatchUpOneEventPerFrame) {
    Until(600);
    // A handle and not a pointer, so that it can show below that the rewind destroyed the old
    // source.
    engine::Handle<SmokeSource> before = sm->smokeSources.at(0);
    ASSERT_TRUE(before);
    EXPECT_FLOAT_EQ(before->density, 0.8f);
    EXPECT_EQ(sm->currentSpeedEvent, 1);
    EXPECT_EQ(sm->currentFlightPhaseEvent, 1);

    sm->BackInTime(FatalErrorCause::InsideSmoke);
    EXPECT_FALSE(before) << "the old source is gone";
    SmokeSource* rebuilt = sm->smokeSources.at(0).get();
    ASSERT_TRUE(rebuilt);
    // The new source starts from nothing with its two events queued again; the old density of 0.8
    // has to come back through them.
    EXPECT_EQ(rebuilt->density, 0.0f);
    EXPECT_EQ(rebuilt->smokeEventQueue.size(), 2u);
    EXPECT_TRUE(sm->fireSources.at(0)->fireEventQueue.size() == 1u);
    EXPECT_EQ(sm->currentSpeedEvent, 0);
    EXPECT_EQ(sm->currentFlightPhaseEvent, 0);
    EXPECT_EQ(sm->GetCurrentFlightPhase(), Schemas::FlightPhaseType::Landing);

    // The rewound clock is already past these events, so they come due at once, yet the queue
    // gives up one per step: two, one, then none.
    Frame();
    EXPECT_EQ(rebuilt->smokeEventQueue.size(), 1u) << "one event per frame";
    EXPECT_EQ(sm->currentSpeedEvent, 1);
    EXPECT_EQ(sm->GetCurrentFlightPhase(), Schemas::FlightPhaseType::PostImpact);
    Frame();
    EXPECT_TRUE(rebuilt->smokeEventQueue.empty());
    EXPECT_FLOAT_EQ(rebuilt->density, 0.8f);
    EXPECT_EQ(rebuilt->size, Vector3(2, 2, 2));
    EXPECT_EQ(rebuilt->transform().localPosition(), Vector3(0, 1, 7));
}

}  // namespace

namespace {

// The behaviours on the test scene: Carol (8D) braces against the seat back of row 7, then
// leaves her row and walks to door 1L.
TEST_F(RuntimeSceneTest, APassengerBracesOnTheSeatAheadThenWalksToTheDoor) {
    Person* carol = Named("Carol");
    ASSERT_TRUE(carol);
    Until(5);
    auto ask = [&](const std::string& name, const std::string& target = "") {
        auto r = std::make_shared<Schemas::PersonBehaviorType>();
        r->Name = name;
        if (!target.empty()) r->Target = target;
        carol->SetTrackBehavior(r);
        // Taken right after the request to follow this very behaviour. If it is destroyed before
        // completing, the handle goes empty and ask returns false.
        engine::Handle<QuorvinBehavior> h(carol->mainBehavior.get());
        // The limit of 1500 frames is 30 s of simulated time.
        for (int i = 0; i < 1500 && h && !h->completed; ++i) Frame();
        return h && h->completed;
    };
    auto* animator = carol->gameObject().GetComponent<engine::Animator>();
    engine::Transform* head =
        carol->transform().Find("Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 Neck/Bip001 Head");
    ASSERT_TRUE(head);
    // Read before bracing, because the head moves forward with the body. A head at z 4.7, for
    // example, would give 5.345 - 4.7 - 0.02 = 0.625 as the expected distance.
    float seatedHeadZ = head->position().z;
    ASSERT_TRUE(ask("Brace"));
    float distance = animator->GetFloat("BraceDistance");
    // From the seated head to row 7's seat back (from z 5.345), less the passenger's 0.02.
    EXPECT_NEAR(distance, 5.345f - seatedHeadZ - 0.02f, 0.005f);
    EXPECT_TRUE(carol->isBracing);
    ASSERT_TRUE(ask("Unbrace"));
    ASSERT_TRUE(ask("StandUp"));
    ASSERT_TRUE(ask("StepOnAisle"));
    ASSERT_TRUE(ask("MoveOnAisle", "1L"));
    EXPECT_LT(Utils::FloorDistance(carol->transform().position(), Vector3(0, 0, 10.95f)), 0.75f);
    // Two frames are needed after completion, as with Carol's wait above: one to end the behaviour
    // and one to start Idle.
    Frame();
    Frame();
    EXPECT_EQ(carol->MainBehaviorName(), "Idle");
}

}  // namespace
