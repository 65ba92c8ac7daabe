/*
 * Checks how behaviour names become components, player descriptors or loaded XML documents. Each
 * case builds a RuntimeWorld, whose construction already reads the complex behaviour documents, so
 * replacement assets and log captures have to exist before it. Atomic names come from four joined
 * static tables and complex names from the documents; AddQuorvinBehavior turns either kind into a
 * component on a game object, while InitializeUserBehavior gives the player's side a descriptor.
 * Results are read from the returned pointers, the captured log and the runtime events, which are
 * recorded at once without a frame being stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/behaviours/IdleBehavior.h"
#include "game/behaviours/KnockedOutBehaviors.h"
#include "game/runtime/SequenceBehavior.h"
#include "game/behaviours/WaitBehavior.h"
#include "tests/game/runtime/RuntimeFixture.h"
#include "tests/support/TempAssets.h"

namespace {

using Names = std::vector<std::string>;

// The sizes fix where each table begins in the joined lists: 34 + 10 + 8 = 52 passenger names, and
// 7 crew names more make 59. Index 34 is therefore the first AI name, 44 the first passenger-only
// name and 52 the first crew name. Adding or moving a name in a table shifts these indices.
TEST(BehaviorManagerTest, NameTablesJoinInOrder) {
    RuntimeWorld w;
    EXPECT_EQ(BehaviorManager::atomicBehaviorsForAllCharacters.size(), 34u);
    EXPECT_EQ(BehaviorManager::atomicBehaviorsForAICharacters.size(), 10u);
    EXPECT_EQ(BehaviorManager::atomicBehaviorsForPassengerCharacters.size(), 8u);
    EXPECT_EQ(BehaviorManager::atomicBehaviorsForCrewCharacters.size(), 7u);
    const Names& passenger = w.factory->allPassengerAtomicBehaviorNames;
    const Names& all = w.factory->allAtomicBehaviorNames;
    ASSERT_EQ(passenger.size(), 52u);
    ASSERT_EQ(all.size(), 59u);
    EXPECT_EQ(passenger.front(), "BendDown");
    EXPECT_EQ(passenger[34], "Idle");
    EXPECT_EQ(passenger[44], "CalmDownAndRedirect");
    EXPECT_EQ(passenger.back(), "TryTakingLifeVest");
    EXPECT_TRUE(std::equal(passenger.begin(), passenger.end(), all.begin()));
    EXPECT_EQ(all[52], "BlockExit");
    EXPECT_EQ(all.back(), "WelcomeOnBoard");
}

TEST(BehaviorManagerTest, NamesMakeTheirComponentByExactName) {
    RuntimeWorld w;
    Passenger* p = w.AddPerson("P");
    // Dead is passed as the health condition because it differs from the healthy value used
    // elsewhere, which makes it visible that the argument reaches the component.
    auto make = [&](const std::string& name, const std::string& target = "") {
        return w.factory->AddQuorvinBehavior(&p->gameObject(), name, target, nullptr,
                                             Schemas::HealthConditionType::Dead);
    };
    QuorvinBehavior* wait = make("Wait", "2L");
    ASSERT_TRUE(dynamic_cast<WaitBehavior*>(wait));
    EXPECT_EQ(wait->behaviorName, "Wait");
    EXPECT_EQ(wait->target, "2L");
    EXPECT_EQ(wait->healthCondition, Schemas::HealthConditionType::Dead);
    EXPECT_TRUE(dynamic_cast<IdleBehavior*>(make("Idle")));
    EXPECT_TRUE(dynamic_cast<IdleInjuredCrewBehavior*>(make("IdleInjuredCrew")));
    // A complex name yields the component that runs its document, here a sequence, through the
    // same call that serves atomic names.
    EXPECT_TRUE(dynamic_cast<SequenceBehavior*>(make("ExitPlane", "1L")));

    engine::LogCapture log;
    // Matching is case-sensitive, so "wait" is as unknown as a name that exists nowhere; both give
    // null and leave neither a log line nor an event.
    EXPECT_EQ(make("wait"), nullptr);
    EXPECT_EQ(make("NoSuchBehavior"), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "unknown names pass silently";
    // One start event per component made, in call order, with the target after a slash when there
    // is one. The two failed names would show up here if they had created anything.
    EXPECT_EQ(w.Events(), (Names{"+Wait/2L", "+Idle", "+IdleInjuredCrew", "+ExitPlane/1L"}));
}

// A behaviour keeps the Person it found: it must still answer as the object's Person does
// once that one is destroyed and another takes its place.
TEST(BehaviorManagerTest, OwnerPersonFollowsThePersonOfTheObject) {
    RuntimeWorld w;
    // A bare object without a Person, so the behaviour's first search for its owner comes up
    // empty. That empty result must not be remembered, or the Passenger added afterwards would
    // never be found.
    engine::GameObject* go = w.world.CreateGameObject("P");
    QuorvinBehavior* wait =
        w.factory->AddQuorvinBehavior(go, "Wait", "", nullptr, Schemas::HealthConditionType::Healthy);
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->OwnerPerson(), nullptr);
    Passenger* first = go->AddComponent<Passenger>();
    EXPECT_EQ(wait->OwnerPerson(), first) << "none found is asked again";
    w.Step();
    w.world.Destroy(first);  // outside a frame: gone at once
    EXPECT_EQ(wait->OwnerPerson(), nullptr);
    Passenger* second = go->AddComponent<Passenger>();
    EXPECT_EQ(wait->OwnerPerson(), second);
}

// The player's descriptors are drawn from the passenger part of the names plus the complex
// documents. "BlockExit" stands at index 52 of the full list, just past the 52 passenger names,
// and is refused although AddQuorvinBehavior could know it.
TEST(BehaviorManagerTest, PlayerDescriptorsCoverPassengerActionsAndComplexNames) {
    RuntimeWorld w;
    auto describe = [&](const std::string& name, const std::string& target = "") {
        return w.factory->InitializeUserBehavior(*RuntimeWorld::Request(name, target));
    };
    EXPECT_EQ(describe("BlockExit"), nullptr) << "crew actions are never the player's";
    EXPECT_EQ(describe("NoSuchBehavior"), nullptr);
    UserBehaviorRef idle = describe("Idle");
    ASSERT_TRUE(idle);
    EXPECT_FALSE(dynamic_cast<UserSequenceBehavior*>(idle.get()));
    EXPECT_EQ(idle->name, "Idle");
    auto exit = std::dynamic_pointer_cast<UserSequenceBehavior>(describe("ExitPlane", "1L"));
    ASSERT_TRUE(exit);
    // A fresh descriptor stands before its first step; the step number counts from 0.
    EXPECT_EQ(exit->currentStepNumber, 0);
    EXPECT_EQ(exit->target, "1L");
}

TEST(BehaviorManagerTest, TheComplexBehaviorsOfTheGameAllLoad) {
    // The capture has to be opened before the world, since the documents are read, and their
    // complaints logged, while the world is being constructed.
    engine::LogCapture log;
    RuntimeWorld w;
    Names loaded;
    for (auto& doc : w.factory->complexBehaviors) loaded.push_back(doc->Name.value_or(""));
    for (const char* name : {"ExitPlane", "ExitPlane_BentDown", "ExitPlane_WithLuggage", "ExitPlane_StopAtExit",
                             "ExitPlane_CheckCartsAfterReachingExit", "InFlight_FastenSeatBelt", "InFlight_WearOxygenMask",
                             "InFlight_RemoveOxygenMask", "InFlight_Corvane", "ReachAndBlockExit",
                             "ReachAndExitDoorOnWings", "ReachAndForceOpenDoorOnWings", "ReachAndAssistOnExit"})
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), name), loaded.end()) << name;
    EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end())) << "in the order the resource store lists them";
    EXPECT_FALSE(log.Contains("Complex behaviour")) << "every document reads";
    EXPECT_FALSE(log.Contains("refused"));
}

// Any step of the crew's blocking behaviour that waits would be restarted at once by the
// crew's re-planning ("Wait" at an unusable exit asks for this behaviour again).
TEST(BehaviorManagerTest, BlockingAnExitNeverWaits) {
    RuntimeWorld w;
    auto doc = std::dynamic_pointer_cast<Schemas::SequenceBehaviorType>(w.factory->FindComplex("ReachAndBlockExit"));
    // The cast gives null for a missing document or one that is not a sequence, and the step list
    // may be absent too, so both are checked before the loop dereferences them. The loop reads
    // direct steps and does not open a complex behaviour that a step might name.
    ASSERT_TRUE(doc && doc->Step);
    for (auto& step : *doc->Step) EXPECT_NE(step->SubBehavior->Name, "Wait");
}

TEST(BehaviorManagerTest, BadComplexDocumentsAreLeftOutByName) {
    // The temporary assets must be in place before the world is built, because that is when the
    // folder is read.
    TempAssets assets;
    // A is accepted as "Alpha". B is well formed but repeats that name, so the document read first
    // wins. C takes the name of an atomic behaviour, D breaks off in the middle of an element, and
    // E shows that a choice is accepted beside sequences. Two of the five remain, and one bad
    // document does not stop the reading of those after it.
    assets.Write("XML/ComplexBehaviors/A.xml", SequenceXml("Alpha", {{"", "Wait", "", false, "AlwaysTrue"}}));
    assets.Write("XML/ComplexBehaviors/B.xml", SequenceXml("Alpha", {{"", "Idle"}}));
    assets.Write("XML/ComplexBehaviors/C.xml", SequenceXml("Idle", {{"", "Wait"}}));
    assets.Write("XML/ComplexBehaviors/D.xml", "<ComplexBehavior><Name>Broken");
    assets.Write("XML/ComplexBehaviors/E.xml", ChoiceXml("Beta", {{"AlwaysTrue", "Wait"}}));
    engine::LogCapture log;
    RuntimeWorld w;
    Names loaded;
    for (auto& doc : w.factory->complexBehaviors) loaded.push_back(*doc->Name);
    EXPECT_EQ(loaded, (Names{"Alpha", "Beta"}));
    EXPECT_TRUE(log.Contains("XML/ComplexBehaviors/B: complex behaviour \"Alpha\" refused: already read from "
                             "XML/ComplexBehaviors/A"));
    EXPECT_TRUE(log.Contains("XML/ComplexBehaviors/C: complex behaviour \"Idle\" refused"));
    EXPECT_TRUE(log.Contains("XML/ComplexBehaviors/D"));

    // "Idle" stays atomic: one component, owned by its caller.
    Passenger* p = w.AddPerson("P");
    w.factory->AddQuorvinBehavior(&p->gameObject(), "Idle", "", nullptr, Schemas::HealthConditionType::Healthy);
    // Had document C been accepted, "Idle" would now be ambiguous between an atomic behaviour and
    // a sequence.
    EXPECT_EQ(p->gameObject().GetComponents<QuorvinBehavior>().size(), 1u);
}

}  // namespace
