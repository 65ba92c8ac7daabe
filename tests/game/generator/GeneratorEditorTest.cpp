/*
 * Drives the scenario editor through its pages and compares three views of the same data: the
 * widgets, the scenario object in memory and the XML files on disk. Tests set widgets through the
 * fixture's lookups, move to another page with Go, and only then read currentBrimlowScenario,
 * because leaving a page is what stores its values. Compose chains those steps into one saved
 * scenario. The helpers all go through the BrimlowUI singleton, so the scene has to be loaded
 * before any of them is called, which the constructor sees to.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/generator/BrimlowScenarioFiles.h"
#include "game/generator/BrimlowUI.h"
#include "game/scenario/ScenarioDocuments.h"

using namespace Schemas;
namespace fs = std::filesystem;
namespace ui = engine::ui;

namespace {

// The real generator editor scene, its files kept in a folder of the test's own.
class GeneratorEditorTest : public ::testing::Test {
protected:
    GeneratorEditorTest() {
        // Process id and test name keep parallel runs and neighbouring tests out of each other's
        // files. The folder is only named here, not created; the refused-name test depends on that
        // when it expects root not to exist.
        root = fs::temp_directory_path() / ("cabindrill-generator-editor-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An ASSERT_ macro returns from its function with an expression, which a constructor does
        // not allow, so a failed load is recorded and the lines below still run.
        EXPECT_TRUE(world.scenes().LoadScene(BrimlowUI::kSceneName));
        world.Step(0.02);
        // Set before a test opens a page that saves or lists, so those pages work below root,
        // where the destructor removes everything.
        Editor().scenarioFolder = root / BrimlowScenarioFiles::kFolder;
    }
    ~GeneratorEditorTest() override {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        // A root that was never created is not an error for remove_all.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    BrimlowUI& Editor() { return *BrimlowUI::instance.get(); }
    std::string Open() { return Editor().currentMenu ? Editor().currentMenu->gameObject().name() : ""; }
    // Switching pages also leaves the open one, so a Go after editing widgets is what commits them
    // to the current scenario.
    void Go(const char* page) { Editor().ShowMenu(Editor().Page(page)); }
    // Looks below the page's "Base" child, so callers pass paths relative to it. A missing page or
    // object throws instead of returning null: the test framework turns that into a failure naming
    // the path, and the callers need no null check.
    engine::GameObject& At(const std::string& page, const std::string& path) {
        MobileMenu* p = Editor().Page(page);
        engine::Transform* t = p ? p->transform().Find("Base/" + path) : nullptr;
        engine::GameObject* go = t ? &t->gameObject() : nullptr;
        if (!go) throw std::runtime_error("no " + path);
        return *go;
    }
    // The reference points at the live component, so a test may keep it across page changes, as
    // the dropdown in the fire and smoke test is kept.
    template <class T>
    T& C(const std::string& page, const std::string& path) {
        T* c = At(page, path).template GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    std::string TextOf(const std::string& page, const std::string& path) { return C<ui::Text>(page, path).text; }
    // A new scenario named so, saved through the last page.
    void Compose(const std::string& name, float luggage = 0) {
        // Going back to this page first lets Compose run again from wherever the previous call
        // ended, so one test can save several scenarios.
        Go("NewOrLoadPanel");
        Editor().CreateNewScenario();
        C<ui::InputField>("InitialDataPanel", "NameInputField").SetText(name);
        Go("PassengersAndCrewPanel");
        // Zero means the slider is left alone, so this helper cannot be used to move it to 0.
        if (luggage) C<ui::Slider>("PassengersAndCrewPanel", "TakeLuggagePercentagePanel/Slider").SetValue(luggage);
        // Arriving at this page triggers the save; no button is pressed.
        Go("SimulatePanel");
    }

    engine::World world;
    fs::path root;
};

}  // namespace

TEST_F(GeneratorEditorTest, ANewScenarioSavedAsTestReadsBackWithItsLuggageShare) {
    EXPECT_EQ(Open(), "NewOrLoadPanel");
    Compose("Test", 25);
    EXPECT_EQ(TextOf("PassengersAndCrewPanel", "TakeLuggagePercentagePanel/ValueText"), "25%");
    const fs::path file = root / "BRIMLOWScenarios/Test.xml";
    ASSERT_TRUE(fs::exists(file));
    auto back = BrimlowScenarioFiles::Read(file);
    ASSERT_TRUE(back);
    EXPECT_TRUE(DocumentsEqual(*back, *Editor().currentBrimlowScenario));
    EXPECT_EQ(back->BrimlowPassengersAndCrew->BrimlowTakeLuggagePercentage, 25);
    // Derived rather than entered: 100 - 25 = 75.
    EXPECT_EQ(back->BrimlowPassengersAndCrew->BrimlowNoErrorPercentage, 75);
    EXPECT_EQ(back->BrimlowInitialData->BrimlowPlace, PlaceType::AirportRunway);
    ASSERT_EQ(back->BrimlowAircraftDamageSet->size(), 0u);  // the damage page was never opened

    // Saved again under the same name: the file is replaced.
    Compose("Test", 40);
    EXPECT_EQ(BrimlowScenarioFiles::Read(file)->BrimlowPassengersAndCrew->BrimlowTakeLuggagePercentage, 40);
    EXPECT_EQ(BrimlowScenarioFiles::List(root / "BRIMLOWScenarios").size(), 1u);
}

TEST_F(GeneratorEditorTest, ARefusedNameWritesNothingAndSaysWhy) {
    engine::LogCapture log;
    // Empty, the parent folder, a path climbing out of the scenario folder, and a path into a
    // subfolder.
    for (const char* name : {"", "..", "../Outside", "a/b"}) {
        SCOPED_TRACE(name);
        Compose(name);
        EXPECT_NE(TextOf("SimulatePanel", "MessageText"), "");
        // Checking root rather than one file also catches "../Outside", which would land directly
        // in root, and a scenario folder created before the name was refused.
        EXPECT_FALSE(fs::exists(root));
    }
    // A good name after four refusals shows that the message does not stick.
    Compose("Fine");
    EXPECT_EQ(TextOf("SimulatePanel", "MessageText"), "");
}

TEST_F(GeneratorEditorTest, TheLoadPageListsTheReadableFilesAndSelectsTheFirst) {
    // Nothing has been saved yet, so not even the folder exists. The page has to open anyway, with
    // both actions locked.
    Go("LoadPanel");
    EXPECT_FALSE(C<ui::Button>("LoadPanel", "SimulateButton").interactable);
    EXPECT_FALSE(C<ui::Button>("LoadPanel", "EditButton").interactable);

    for (const char* name : {"One", "Two", "Three"}) Compose(name);
    // The stray file is well-formed XML with a foreign root element, so it gets past the parser
    // and has to be rejected for its content.
    fs::create_directories(root / "BRIMLOWScenarios");
    { std::ofstream(root / "BRIMLOWScenarios/stray.xml") << "<nothing/>"; }
    engine::LogCapture log;
    Go("LoadPanel");
    EXPECT_TRUE(log.Contains("stray.xml"));
    ASSERT_EQ(Editor().scenarioFileNames.size(), 3u);
    // Content height follows the number of entries: 3 entries give 300, or 100 each.
    EXPECT_EQ(C<ui::RectTransform>("LoadPanel", "ScenariosView/ScenariosContent").sizeDelta.y, 300);
    EXPECT_EQ(Editor().currentExistingScenarioSelection, 0);
    // The selected entry is the one whose button is locked; choosing another swaps the two states,
    // as checked below.
    EXPECT_FALSE(C<ui::Button>("LoadPanel", "ScenariosView/ScenariosContent/ScenarioButton0").interactable);
    EXPECT_TRUE(C<ui::Button>("LoadPanel", "SimulateButton").interactable);
    // Read from the row instead of written out, so the test does not depend on the order in which
    // the files are listed.
    const std::string second = TextOf("LoadPanel", "ScenariosView/ScenariosContent/ScenarioButton1/NameText");
    Editor().ChangeExistingScenarioSelection("ScenarioButton1");
    EXPECT_EQ(*Editor().currentBrimlowScenario->BrimlowInitialData->BrimlowScenarioName, second);
    EXPECT_TRUE(C<ui::Button>("LoadPanel", "ScenariosView/ScenariosContent/ScenarioButton0").interactable);
    EXPECT_FALSE(C<ui::Button>("LoadPanel", "ScenariosView/ScenariosContent/ScenarioButton1").interactable);
    Editor().ChangeExistingScenarioSelection("ScenarioButton7");  // no such entry: nothing changes
    EXPECT_EQ(Editor().currentExistingScenarioSelection, 1);
    // Opened again, the list is rebuilt, not added to.
    Go("NewOrLoadPanel");
    Go("LoadPanel");
    EXPECT_EQ(At("LoadPanel", "ScenariosView/ScenariosContent").transform().children().size(), 3u);
}

TEST_F(GeneratorEditorTest, FireAndSmokeSectionsDamageAndPlaceAreShownAndStored) {
    Go("NewOrLoadPanel");
    Editor().CreateNewScenario();
    auto& dropdown = C<ui::Dropdown>("InitialDataPanel", "PlaceDropdown");
    // Order matters, because the dropdown's index selects the place: index 3 is River.
    EXPECT_EQ(dropdown.options(), (std::vector<std::string>{"AirportRunway", "AirportOverrunArea", "WildField", "River"}));
    dropdown.SetValue(3);
    Go("DamagePanel");
    EXPECT_EQ(Editor().currentBrimlowScenario->BrimlowInitialData->BrimlowPlace, PlaceType::River);
    // Opening the damage page fills the set with its six entries; without that visit it stays
    // empty, as in the first test.
    ASSERT_EQ(Editor().currentBrimlowScenario->BrimlowAircraftDamageSet->size(), 6u);
    C<ui::Toggle>("DamagePanel", "DLeftEngineToggle").SetIsOn(true);  // no rules here: an engine may break
    Go("DangerPanel");
    EXPECT_TRUE(At("DangerPanel", "FSection/FCoverPanel").activeSelf());
    EXPECT_EQ(TextOf("DangerPanel", "FSection/FRange1PrePanel/ValueText"), "0%");
    C<ui::Toggle>("DangerPanel", "FSection/FireToggle").SetIsOn(true);
    EXPECT_FALSE(At("DangerPanel", "FSection/FCoverPanel").activeSelf());
    C<ui::Slider>("DangerPanel", "FSection/FRange1PrePanel/FRange1PreSlider").SetValue(20.7f);
    // The label drops the fraction instead of rounding to 21, while the stored value keeps 20.7,
    // as checked further down.
    EXPECT_EQ(TextOf("DangerPanel", "FSection/FRange1PrePanel/ValueText"), "20%");
    C<ui::Slider>("DangerPanel", "FSection/FRange2PrePanel/FRange2PreSlider").SetValue(30);
    C<ui::Slider>("DangerPanel", "FSection/FRange2PostPanel/FRange2PostSlider").SetValue(100);
    C<ui::InputField>("DangerPanel", "WaterInputField").SetText("45.5");
    Go("PassengersAndCrewPanel");

    // Taken after leaving the danger page, when its values are stored. Later page changes edit
    // this same object, so the reference also shows the cleared water time at the end.
    const BrimlowScenarioType& s = *Editor().currentBrimlowScenario;
    EXPECT_TRUE(s.BrimlowAircraftDamageSet->at(4)->BrimlowIsBroken);
    ASSERT_TRUE(s.BrimlowDanger->BrimlowFireSource);
    EXPECT_FLOAT_EQ(float(s.BrimlowDanger->BrimlowFireSource->at(0)->BrimlowRange1Pre), 20.7f);
    EXPECT_EQ(s.BrimlowDanger->BrimlowFireSource->at(0)->BrimlowTimeFromPreToPost, 0);  // empty time field
    EXPECT_FALSE(s.BrimlowDanger->BrimlowSmokeSource);
    EXPECT_TRUE(s.BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified);
    EXPECT_EQ(s.BrimlowDanger->BrimlowWaterTimeToReachMaxLevel, 45.5);

    // Shown again as stored; text that is no number stores no water time.
    Go("DangerPanel");
    EXPECT_TRUE(C<ui::Toggle>("DangerPanel", "FSection/FireToggle").isOn());
    EXPECT_FALSE(C<ui::Toggle>("DangerPanel", "SSection/SmokeToggle").isOn());
    EXPECT_TRUE(At("DangerPanel", "SSection/SCoverPanel").activeSelf());
    EXPECT_EQ(C<ui::InputField>("DangerPanel", "WaterInputField").text(), "45.5");
    EXPECT_EQ(C<ui::InputField>("DangerPanel", "FSection/FTimeInputField").text(), "0");
    C<ui::InputField>("DangerPanel", "WaterInputField").SetText("soon");
    Go("InitialDataPanel");
    EXPECT_FALSE(s.BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified);
    EXPECT_EQ(dropdown.captionString(), "River");
}

TEST_F(GeneratorEditorTest, ALoadedPlaceOutsideTheListOpensAndIsStoredAsTheRunway) {
    Go("NewOrLoadPanel");
    Editor().CreateNewScenario();
    Go("NewOrLoadPanel");
    // Built by hand because the dropdown does not offer the taxiway. The test keeps its own
    // pointer and so sees what the pages write.
    auto s = std::make_shared<BrimlowScenarioType>();
    s->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    s->BrimlowInitialData->BrimlowPlace = PlaceType::AirportTaxiway;
    s->BrimlowAircraftDamageSet.emplace();
    s->BrimlowDanger = std::make_shared<BrimlowDangerType>();
    s->BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
    Editor().currentBrimlowScenario = s;
    // With no open page there is nothing to leave, so widgets still holding the earlier scenario's
    // values are not stored over this one.
    Editor().currentMenu.reset();
    Go("InitialDataPanel");
    // Index 0 is the runway. At this point only the display has fallen back; the scenario itself
    // changes when the page is left.
    EXPECT_EQ(C<ui::Dropdown>("InitialDataPanel", "PlaceDropdown").value(), 0);
    Go("DamagePanel");
    EXPECT_EQ(s->BrimlowInitialData->BrimlowPlace, PlaceType::AirportRunway);
}
