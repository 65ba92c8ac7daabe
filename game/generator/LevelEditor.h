#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Toggle.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/interface/MobileMenu.h"

// The level editor scene's controller: five panels of toggles (place, damage and fire,
// danger preset, player zone, occupancy/luggage/crew) compose a mission in the state
// holder, which the aircraft scene then plays. Toggles are told apart by their names:
// a one-letter prefix, a value and "Toggle".
class LevelEditor : public engine::Component {
public:
    static inline engine::Handle<LevelEditor> instance;
    static constexpr const char* kHolderTemplate = "Prefabs/BrimlowEditorScenario";
    static constexpr const char* kAircraftScene = "AirbusA320";
    static constexpr const char* kMenuScene = "DM_Menu_Mobile";

    engine::Handle<MobileMenu> currentMenu;
    engine::Handle<MobileMenu> locationMenu, componentMenu, dangerMenu, userLocationMenu, passengersMenu, loadingMenu;
    engine::Handle<BrimlowEditorScenario> brimlowEditorScenario;
    engine::Handle<engine::ui::Toggle> dHeadT, dTailT, dLeftWingT, dRightWingT;
    engine::Handle<engine::ui::Toggle> fHeadT, fTailT, fLeftEngineT, fRightEngineT;
    bool canLoadScene = false;

    // Player zones along the cabin, from the tail end (0) to the head end (100).
    static constexpr std::array<std::array<float, 2>, 6> kZones{
        {{72, 92}, {61, 70}, {55.2f, 60}, {44, 54}, {31, 42}, {10, 30}}};
    static constexpr std::array<double, 3> kOccupancy{10, 20, 50};
    static constexpr std::array<double, 3> kLuggage{0, 10, 30};
    static constexpr std::array<double, 3> kInjuredCrew{100, 50, 0};

    void Next();
    void Back();
    void StartSimulation();
    void ContinueToScene() { canLoadScene = true; }

    // The handlers take the touched toggle's name and its new state; the place, preset
    // and digit rows act only on a toggle switched on.
    void ChangePlaceToggle(std::string_view toggle, bool isOn);
    void ChangeDamageToggle(std::string_view toggle, bool isOn);
    void ChangeComponentFireToggle(std::string_view toggle, bool isOn);
    void ChangeFireSmokeDynamicsToggle(std::string_view toggle, bool isOn);
    void ChangeMapPlaceToggle(std::string_view toggle, bool isOn);
    void ChangeOtherPassengersToggle(std::string_view toggle, bool isOn);
    void ChangeLuggageToggle(std::string_view toggle, bool isOn);
    void ChangeCrewToggle(std::string_view toggle, bool isOn);

    void ShowMenu(MobileMenu* menu);
    void SaveCurrentMenuData();
    void UpdateEnabledComponentToggles();

    // The toggle of that name in the editor's scene, or null.
    engine::ui::Toggle* ToggleNamed(const std::string& name) const;
    // The held load of the aircraft scene once the loading page is up (tests follow it).
    const std::shared_ptr<engine::AsyncOperation>& sceneLoad() const { return sceneLoad_; }

    template <class F>
    static void Reflect(F& f) {
        f("locationMenu", &LevelEditor::locationMenu);
        f("componentMenu", &LevelEditor::componentMenu);
        f("dangerMenu", &LevelEditor::dangerMenu);
        f("userLocationMenu", &LevelEditor::userLocationMenu);
        f("passengersMenu", &LevelEditor::passengersMenu);
        f("loadingMenu", &LevelEditor::loadingMenu);
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    BrimlowEditorScenario& Holder() const { return *brimlowEditorScenario.get(); }
    int PanelIndex(const MobileMenu* menu) const;
    void BindControls();
    void FillLocation();
    void FillComponents();
    void FillDanger();
    void FillUserLocation();
    void FillPassengers();
    void SaveDanger();
    void SavePassengers();
    // Shows the row's stored choice: its toggle on, the others of the row off.
    void ShowRowChoice(char prefix, const std::string& chosen);
    void SetFlag(std::string_view part, bool broken, bool isOn);
    engine::Routine FadeAndLoad();
    engine::Routine FadeIn();

    std::map<std::string, engine::Handle<engine::ui::Toggle>, std::less<>> toggles_;
    std::shared_ptr<engine::AsyncOperation> sceneLoad_;
    bool loading_ = false;
};
