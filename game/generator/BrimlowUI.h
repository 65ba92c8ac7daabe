#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/interface/MobileMenu.h"
#include "game/scenario/BrimlowScenarioType.h"

namespace engine {
class GameObject;
}

// The generator editor: a trainer writes a generator scenario field by field over a few
// pages, keeps it as a file in the scenario folder, loads it back and plays it. Its
// object survives the scene change that starts a mission, and a mission takes its
// scenario and camera name lists before any other producer's.
class BrimlowUI : public engine::Component {
public:
    static inline engine::Handle<BrimlowUI> instance;
    static constexpr const char* kSceneName = "GeneratorEditor";

    engine::Handle<MobileMenu> currentMenu;
    engine::Handle<MobileMenu> createOrNewMenu, initialDataMenu;
    Schemas::Ptr<Schemas::BrimlowScenarioType> currentBrimlowScenario;
    int currentExistingScenarioSelection = 0;
    std::vector<std::filesystem::path> scenarioFileNames;
    // Where the files are kept, relative to the working folder unless a test moves it.
    std::filesystem::path scenarioFolder = "BRIMLOWScenarios";
    std::vector<std::string> interestingEventsList;
    std::vector<std::string> inFlightPermanentTargetsList;
    std::vector<std::string> evacuationPermanentTargetsList;

    void ShowMenu(MobileMenu* page);
    void CreateNewScenario();
    // The load page's entry of that name ("ScenarioButton" and its index) was touched.
    void ChangeExistingScenarioSelection(std::string_view entry);
    void StartSimulation();
    // Gives what went wrong, or "" once written; a refusal is also shown on the page.
    std::string SaveScenario();
    void SaveCurrentMenuData();

    // Handlers, told the touched control's name (or the slider's object) and its state.
    void ChangeDamageToggle(std::string_view toggle, bool isOn);
    void ChangeComponentFireToggle(std::string_view toggle, bool isOn);
    void ChangeFireSmokeToggle(std::string_view toggle, bool isOn);
    void ChangePassenderAndCrewSlider(engine::GameObject& slider, float value);
    void ChangeFireAndSmokeSlider(engine::GameObject& slider, float value);

    // The page of that name, or null.
    MobileMenu* Page(std::string_view name) const;

    template <class F>
    static void Reflect(F& f) {
        f("createOrNewMenu", &BrimlowUI::createOrNewMenu);
        f("initialDataMenu", &BrimlowUI::initialDataMenu);
        f("interestingEventsList", &BrimlowUI::interestingEventsList);
        f("inFlightPermanentTargetsList", &BrimlowUI::inFlightPermanentTargetsList);
        f("evacuationPermanentTargetsList", &BrimlowUI::evacuationPermanentTargetsList);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::GameObject* Child(std::string_view pageName, std::string_view name) const;
    void BindControls();
    void FillLoadPage();
    void FillDamage(char prefix);
    void FillDangerSection(char prefix);
    void SaveDangerSection(char prefix);
    void ShowMessage(const std::string& text);
    void SelectEntry(int index);
};
