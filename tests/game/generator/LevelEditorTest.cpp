/*
 * Walks the level editor panel by panel, from place through damage, fire and smoke preset, and
 * zone to passengers and crew, and checks which choices are open, which are preselected and what
 * reaches the scenario. Touch switches a toggle, Next and Back move between panels, and Holder and
 * Scenario show the resulting state. The order of steps matters: earlier panels decide what later
 * ones offer, and going back clears choices. The holder survives a scene reload, which the last
 * test uses to reopen the editor where it was left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/generator/LevelEditor.h"
#include "game/scenario/BrimlowScenarioType.h"

using namespace Schemas;
using engine::ui::Toggle;

namespace {

// The real editor scene, its panels walked as a player would: toggles are switched as a
// touch switches them, so they reach the handlers through their own events.
class LevelEditorTest : public ::testing::Test {
protected:
    // Loading sits in a void function because ASSERT_ must be able to return. A fatal failure
    // during construction keeps the test body from running.
    LevelEditorTest() { Load(); }
    void Load() {
        ASSERT_TRUE(world.scenes().LoadScene("LevelEditor"));
        world.Step(0.02);
        ASSERT_TRUE(LevelEditor::instance);
    }
    LevelEditor& Editor() { return *LevelEditor::instance.get(); }
    BrimlowEditorScenario& Holder() { return *Editor().brimlowEditorScenario.get(); }
    BrimlowScenarioType& Scenario() { return *Holder().currentBrimlowScenario; }
    std::string Open() { return Editor().currentMenu ? Editor().currentMenu->gameObject().name() : ""; }
    // An unknown name fails the test but still yields a usable reference to one shared blank
    // toggle, so the remaining checks run instead of dereferencing null.
    Toggle& T(const std::string& name) {
        Toggle* t = Editor().ToggleNamed(name);
        EXPECT_TRUE(t) << name;
        static Toggle none;
        return t ? *t : none;
    }
    void Touch(const std::string& name, bool on = true) { T(name).SetIsOn(on); }
    // The toggles of the list that accept input.
    std::vector<std::string> Enabled(const std::vector<std::string>& names) {
        // Results follow the order of the given names, not the order of touching, so expected
        // lists must be written in the order of the constants below.
        std::vector<std::string> out;
        for (auto& n : names)
            if (T(n).interactable) out.push_back(n);
        return out;
    }
    const std::vector<std::string> eight{"DHeadToggle", "DTailToggle", "DLeftWingToggle", "DRightWingToggle",
                                         "FHeadToggle", "FTailToggle", "FLeftEngineToggle", "FRightEngineToggle"};
    const std::vector<std::string> presets{"SFireAndSmokeFromHeadToTailToggle", "SFireAndSmokeFromTailToHeadToggle",
                                           "SFireAndSmokeFromWingsToHeadAndTailToggle", "SSmokeFromHeadToTailToggle",
                                           "SSmokeFromTailToHeadToggle", "SNoneToggle"};
    const std::vector<std::string> zones{"M0Toggle", "M1Toggle", "M2Toggle", "M3Toggle", "M4Toggle", "M5Toggle"};

    engine::World world;
};

}  // namespace

TEST_F(LevelEditorTest, AFreshStartOpensOnThePlaceWithTheRunwayChosen) {
    EXPECT_EQ(Open(), "LocationPanel");
    EXPECT_EQ(Scenario().BrimlowInitialData->BrimlowPlace, PlaceType::AirportRunway);
    EXPECT_EQ(*Scenario().BrimlowInitialData->BrimlowScenarioName, "Level editor scenario");
    EXPECT_TRUE(T("PAirportRunwayToggle").isOn());
    EXPECT_FALSE(T("PRiverToggle").isOn());
    Touch("PRiverToggle");
    EXPECT_EQ(Scenario().BrimlowInitialData->BrimlowPlace, PlaceType::River);
    EXPECT_FALSE(T("PAirportRunwayToggle").isOn());
    // Switching the chosen place off keeps it chosen.
    Touch("PRiverToggle", false);
    EXPECT_EQ(Scenario().BrimlowInitialData->BrimlowPlace, PlaceType::River);
    EXPECT_TRUE(T("PRiverToggle").isOn());
}

TEST_F(LevelEditorTest, DamageTogglesFollowTheRiverAndLandRules) {
    Touch("PRiverToggle");
    Editor().Next();
    ASSERT_EQ(Open(), "ComponentPanel");
    Touch("FLeftEngineToggle");
    // On the river the left engine leaves only the left side open; the right side, head and tail
    // are locked.
    EXPECT_EQ(Enabled(eight), (std::vector<std::string>{"DLeftWingToggle", "FLeftEngineToggle"}));
    Touch("FLeftEngineToggle", false);
    EXPECT_EQ(Enabled(eight), eight);

    Editor().Back();
    Touch("PWildFieldToggle");
    Editor().Next();
    Touch("DHeadToggle");
    // On land the head rules out the tail, both damaged and burning, while the wings stay open.
    EXPECT_FALSE(T("DTailToggle").interactable);
    EXPECT_FALSE(T("FTailToggle").interactable);
    EXPECT_TRUE(T("DRightWingToggle").interactable);
    Touch("DLeftWingToggle");
    // Head plus left wing leaves the head and the left side; the tail and now also the right side
    // are locked.
    EXPECT_EQ(Enabled(eight), (std::vector<std::string>{"DHeadToggle", "DLeftWingToggle", "FHeadToggle",
                                                        "FLeftEngineToggle"}));
    // Both wing sides rule out the head and the tail.
    Touch("DHeadToggle", false);
    // The head has to be released first, since together with the left wing it keeps the right side
    // locked.
    Touch("FRightEngineToggle");
    EXPECT_EQ(Enabled(eight), (std::vector<std::string>{"DLeftWingToggle", "DRightWingToggle", "FLeftEngineToggle",
                                                        "FRightEngineToggle"}));
    EXPECT_TRUE(Holder().dLeftWing && Holder().fRightEngine && !Holder().dHead);

    // Leaving backwards clears every flag and mirror.
    Editor().Back();
    ASSERT_EQ(Open(), "LocationPanel");
    // The flags are checked in the scenario, then in the holder's mirrors, and after Next in the
    // toggles, because the same choice is kept in all three.
    for (auto& d : *Scenario().BrimlowAircraftDamageSet) EXPECT_FALSE(d->BrimlowIsBroken || d->BrimlowIsOnFire);
    EXPECT_FALSE(Holder().dLeftWing || Holder().fRightEngine);
    EXPECT_EQ(Enabled(eight), eight);
    Editor().Next();
    for (auto& n : eight) EXPECT_FALSE(T(n).isOn()) << n;
    ASSERT_EQ(Scenario().BrimlowAircraftDamageSet->size(), 6u);
    // Clearing must keep all six entries in their fixed order, since other code and tests address
    // them by position.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Scenario().BrimlowAircraftDamageSet->at(i)->BrimlowAircraftComponent, kLevelEditorDamageOrder[i]);
}

TEST_F(LevelEditorTest, OfferedPresetsAndTheirDefaults) {
    // Offered lists follow the order of the presets constant. The chosen name is the toggle name
    // without its leading S and trailing Toggle, so "None" belongs to SNoneToggle.
    struct Case {
        const char* place;
        std::vector<const char*> touched;
        std::vector<std::string> offered;
        const char* chosen;
    } cases[] = {
        {"PAirportRunwayToggle", {"FHeadToggle"}, {"SFireAndSmokeFromHeadToTailToggle"}, "FireAndSmokeFromHeadToTail"},
        {"PRiverToggle", {}, {"SSmokeFromHeadToTailToggle", "SSmokeFromTailToHeadToggle", "SNoneToggle"}, "None"},
        {"PWildFieldToggle", {"DHeadToggle"},
         {"SFireAndSmokeFromTailToHeadToggle", "SSmokeFromHeadToTailToggle", "SSmokeFromTailToHeadToggle"},
         "FireAndSmokeFromTailToHead"},
        {"PAirportRunwayToggle", {"FLeftEngineToggle"},
         {"SFireAndSmokeFromHeadToTailToggle", "SFireAndSmokeFromTailToHeadToggle",
          "SFireAndSmokeFromWingsToHeadAndTailToggle", "SSmokeFromHeadToTailToggle", "SSmokeFromTailToHeadToggle"},
         "FireAndSmokeFromHeadToTail"},
    };
    // All cases share one editor. Walking back to the place panel clears the damage and preset of
    // the case before, so each starts clean.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        while (Open() != "LocationPanel") Editor().Back();
        Touch(c.place);
        Editor().Next();
        for (const char* t : c.touched) Touch(t);
        Editor().Next();
        ASSERT_EQ(Open(), "DangerPanel");
        EXPECT_EQ(Enabled(presets), c.offered);
        // On land the default is the first preset offered; on the river it is None, although that
        // is offered last.
        EXPECT_EQ(Holder().currentFireAndSmokeDynamics, c.chosen);
        EXPECT_TRUE(T("S" + std::string(c.chosen) + "Toggle").isOn());
    }
    // Going back clears the preset, so the panel chooses again on return.
    Touch("SSmokeFromTailToHeadToggle");
    Editor().Back();
    EXPECT_EQ(Holder().currentFireAndSmokeDynamics, "");
    EXPECT_FALSE(Scenario().BrimlowDanger->BrimlowSmokeSource.has_value());
    Editor().Next();
    EXPECT_EQ(Holder().currentFireAndSmokeDynamics, "FireAndSmokeFromHeadToTail");
}

// A land mission with the left engine burning and the fire spreading from the wings.
TEST_F(LevelEditorTest, AWingFireMissionFromTheFirstPanelToTheStoredScenario) {
    Touch("PAirportOverrunAreaToggle");
    Editor().Next();
    Touch("FLeftEngineToggle");
    Editor().Next();
    Touch("SFireAndSmokeFromWingsToHeadAndTailToggle");
    Editor().Next();
    ASSERT_EQ(Open(), "UserLocationPanel");
    EXPECT_EQ(Enabled(zones), (std::vector<std::string>{"M0Toggle", "M4Toggle", "M5Toggle"}));
    // The preselected zone is not simply the first open one: M0 is open too, yet 4 is chosen.
    EXPECT_EQ(Holder().currentMapPlace, 4);
    EXPECT_TRUE(T("M4Toggle").isOn());
    // The burning engine costs one exit; an undamaged aircraft has 3, as the next test shows.
    EXPECT_EQ(Holder().usableExits, 2);
    Editor().Next();
    ASSERT_EQ(Open(), "PassengersAndCrewPanel");
    // With two usable exits the O2 and L2 choices are locked. With three they are open.
    EXPECT_FALSE(T("O2Toggle").interactable);
    EXPECT_FALSE(T("L2Toggle").interactable);
    EXPECT_TRUE(T("O1Toggle").interactable && T("C2Toggle").interactable);
    EXPECT_TRUE(T("O1Toggle").isOn() && T("L0Toggle").isOn() && T("C2Toggle").isOn());

    Editor().Next();  // starts the mission: the last panel is stored as the loading page opens
    // Twenty steps of 0.02 give 0.4 seconds of simulated time for the loading page to open.
    for (int i = 0; i < 20; ++i) world.Step(0.02);
    EXPECT_EQ(Editor().currentMenu->gameObject().name(), "LoadingPanel");
    const auto& p = *Scenario().BrimlowPassengersAndCrew;
    // The untouched defaults end up as stored shares: O1 gives 20 percent occupied, L0 gives no
    // luggage and so 100 - 0 = 100 without error, and C2 gives no injured crew.
    EXPECT_EQ(p.BrimlowOccupiedSeatsPercentage, 20);
    EXPECT_EQ(p.BrimlowTakeLuggagePercentage, 0);
    EXPECT_EQ(p.BrimlowNoErrorPercentage, 100);
    EXPECT_EQ(p.BrimlowInjuredCrewPercentage, 0);
    // A zone stands for a span of seat length, not one value; zone 4 lies between 31 and 42, so
    // only the bounds can be checked.
    EXPECT_GE(p.BrimlowUserSeatLengthPercentage, 31);
    EXPECT_LE(p.BrimlowUserSeatLengthPercentage, 42);
    const auto& danger = *Scenario().BrimlowDanger;
    ASSERT_TRUE(danger.BrimlowFireSource && danger.BrimlowSmokeSource);
    const auto& fire = *danger.BrimlowFireSource->at(0);
    const auto& smoke = *danger.BrimlowSmokeSource->at(0);
    // Start range, end range and time in one comparison, so a failure prints all five. The fire
    // grows from 55-65 to 0-100 in 120; the smoke below starts wider, at 45-75, and covers the
    // same span in 75.
    EXPECT_EQ(std::vector<double>({fire.BrimlowRange1Pre, fire.BrimlowRange2Pre, fire.BrimlowRange1Post,
                                   fire.BrimlowRange2Post, fire.BrimlowTimeFromPreToPost}),
              std::vector<double>({55, 65, 0, 100, 120}));
    EXPECT_EQ(std::vector<double>({smoke.BrimlowRange1Pre, smoke.BrimlowRange2Pre, smoke.BrimlowRange1Post,
                                   smoke.BrimlowRange2Post, smoke.BrimlowTimeFromPreToPost}),
              std::vector<double>({45, 75, 0, 100, 75}));
    EXPECT_FALSE(danger.BrimlowWaterTimeToReachMaxLevelSpecified);
}

TEST_F(LevelEditorTest, AnUndamagedAircraftKeepsTheFullCabinAcrossABackAndForth) {
    Editor().Next();
    Editor().Next();
    EXPECT_EQ(Holder().currentFireAndSmokeDynamics, "FireAndSmokeFromHeadToTail");
    Editor().Next();
    EXPECT_EQ(Holder().usableExits, 3);
    Editor().Next();
    EXPECT_TRUE(T("O2Toggle").interactable && T("L2Toggle").interactable);
    Touch("O2Toggle");
    Touch("L2Toggle");
    Editor().Back();
    // -1 means no choice. Back resets it, so on return the panel preselects O1 rather than the O2
    // touched before.
    EXPECT_EQ(Holder().currentOtherPassengers, -1);
    // The stored shares are cleared with the choices: a start from here cannot keep them.
    EXPECT_EQ(Scenario().BrimlowPassengersAndCrew->BrimlowOccupiedSeatsPercentage, 0);
    Editor().Next();
    EXPECT_TRUE(T("O2Toggle").interactable);
    EXPECT_TRUE(T("O1Toggle").isOn());
}

// A mission started before the last panel still takes the zone chosen on its panel.
TEST_F(LevelEditorTest, StartingFromTheZonePanelKeepsTheZone) {
    Editor().Next();
    Editor().Next();
    Editor().Next();
    Touch("M2Toggle");
    EXPECT_EQ(Holder().currentMapPlace, 2);
    // Called directly from the zone panel, so the passenger panel never opens and its defaults are
    // never applied.
    Editor().StartSimulation();
    for (int i = 0; i < 20; ++i) world.Step(0.02);
    const auto& p = *Scenario().BrimlowPassengersAndCrew;
    // Zone 2 spans 55.2 to 60, well apart from the range of zone 4, so a wrong zone would show.
    EXPECT_GE(p.BrimlowUserSeatLengthPercentage, 55.2);
    EXPECT_LE(p.BrimlowUserSeatLengthPercentage, 60);
    EXPECT_TRUE(Scenario().BrimlowDanger->BrimlowFireSource.has_value());
    EXPECT_EQ(p.BrimlowOccupiedSeatsPercentage, 0);  // the occupancy was never chosen
}

TEST_F(LevelEditorTest, TheHolderOutlivesTheSceneAndTheEditorReopensOnTheLastPanel) {
    Touch("PRiverToggle");
    Editor().Next();
    Touch("DTailToggle");
    Editor().Next();
    Editor().Next();
    Editor().Next();
    Touch("C0Toggle");
    // Kept across the reload to show that the very same holder is still alive, not an equal one
    // created anew.
    engine::Handle<BrimlowEditorScenario> holder = &Holder();
    world.Step(0.02);
    Load();
    ASSERT_TRUE(holder);
    // Loading the scene a second time must not leave a second holder beside the first.
    EXPECT_EQ(world.FindObjectsOfType<BrimlowEditorScenario>().size(), 1u);
    EXPECT_EQ(Open(), "PassengersAndCrewPanel");
    EXPECT_TRUE(T("C0Toggle").isOn());
    Editor().Back();
    Editor().Back();
    EXPECT_EQ(Open(), "DangerPanel");
    // None is the river default, and its toggle has to be restored from the holder, since the
    // reloaded scene has new widgets.
    EXPECT_TRUE(T("SNoneToggle").isOn());
    EXPECT_TRUE(Scenario().BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified);
    Editor().Back();
    EXPECT_TRUE(T("DTailToggle").isOn());
    // Restoring the tail also has to apply its rule again, which locks the head.
    EXPECT_FALSE(T("DHeadToggle").interactable);
}
