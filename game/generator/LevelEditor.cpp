/*
 * Drives a toggle-based mission editor whose choices live in a separate holder object, so they can
 * outlast a single panel. At start it binds toggles by name prefix, then opens the first panel for
 * a new holder or the last one for a holder it finds. ShowMenu is the hub: it saves the panel
 * being left, then fills the next one from the holder, working out which choices are offered and
 * the defaults. Handlers write the holder and redraw their row. Place and damage limit the danger
 * presets, and the preset limits the zones and the exit count behind the last panel's choices, so
 * panels are filled in that order.
 */
#include "game/generator/LevelEditor.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/common/Utility.h"
#include "game/generator/BrimlowDangerPresets.h"
#include "game/generator/BrimlowDraws.h"
#include "game/interface/FadeInOut.h"

CABINDRILL_COMPONENT(LevelEditor);

using namespace Schemas;
using engine::ui::Toggle;
using C = BrimlowAircraftComponentType;
using Presets = BrimlowDangerPresets;

namespace {

// Panels are recognised by game object name, and a name's position here must match its value in
// Panel.
constexpr const char* kPanels[] = {"LocationPanel", "ComponentPanel", "DangerPanel", "UserLocationPanel",
                                   "PassengersAndCrewPanel"};
// The order carries meaning beyond naming: FadeAndLoad compares with kDanger to tell whether the
// danger panel already lies behind the player.
enum Panel { kLocation, kComponent, kDanger, kUserLocation, kPassengers };

// These strings do double duty: they are the values stored in the holder and the middle part of
// the toggle names, "S" + preset + "Toggle". A name missing here is neither accepted by the
// handler nor turned into fire and smoke by SaveDanger.
constexpr const char* kPresetNames[] = {Presets::kFireAndSmokeFromHeadToTail, Presets::kFireAndSmokeFromTailToHead,
                                        Presets::kFireAndSmokeFromWingsToHeadAndTail, Presets::kSmokeFromHeadToTail,
                                        Presets::kSmokeFromTailToHead, Presets::kNone};

// The toggle's value: its name without the prefix letter and without "Toggle".
std::string ValueOf(std::string_view toggle) {
    // A name needs at least seven characters, the prefix letter plus "Toggle". "M3Toggle" gives
    // "3"; "PToggle" passes the test but gives an empty value, which BindControls treats the same
    // as a name that does not fit.
    constexpr std::string_view suffix = "Toggle";
    if (toggle.size() < 1 + suffix.size() || toggle.substr(toggle.size() - suffix.size()) != suffix) return "";
    return std::string(toggle.substr(1, toggle.size() - 1 - suffix.size()));
}

// A digit row's value 0..max, or -1.
int DigitOf(std::string_view toggle, int max) {
    // With max 5, "M3Toggle" gives 3; with max 2, "O3Toggle" gives -1, as do values longer than
    // one character.
    std::string v = ValueOf(toggle);
    if (v.size() != 1 || v[0] < '0' || v[0] > char('0' + max)) return -1;
    return v[0] - '0';
}

// Depth first, parent before children; the starting transform itself is not visited.
void ForEachDescendant(engine::Transform& t, const std::function<void(engine::GameObject&)>& fn) {
    for (engine::Transform* c : t.children()) {
        fn(c->gameObject());
        ForEachDescendant(*c, fn);
    }
}

// The damage set is present but empty: its entries are made when the damage panel is first filled.
// The nested objects are created here because the panels dereference initial data and passengers
// without a null check.
Ptr<BrimlowScenarioType> NewScenario() {
    auto s = std::make_shared<BrimlowScenarioType>();
    s->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    s->BrimlowInitialData->BrimlowScenarioName = "Level editor scenario";
    s->BrimlowInitialData->BrimlowScenarioDescription = "";
    s->BrimlowInitialData->BrimlowAircraftModel = AircraftModelType::AirbusA320;
    s->BrimlowAircraftDamageSet.emplace();
    s->BrimlowDanger = std::make_shared<BrimlowDangerType>();
    s->BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
    return s;
}

// Returns a pointer into an entry the set shares ownership of, or null when the set is absent or
// has no entry for the part, so callers must test it.
BrimlowAircraftDamageType* EntryOf(BrimlowScenarioType& s, C part) {
    if (!s.BrimlowAircraftDamageSet) return nullptr;
    for (auto& d : *s.BrimlowAircraftDamageSet)
        if (d && d->BrimlowAircraftComponent == part) return d.get();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- start

void LevelEditor::Awake() {
    instance = this;
    // Must happen before Start, whose ShowMenu call sets toggles through the map filled here.
    BindControls();
    auto find = [this](const char* name) {
        engine::GameObject* go = Utility::RecursiveSearch(&gameObject(), name);
        return engine::Handle<Toggle>(go ? go->GetComponent<Toggle>() : nullptr);
    };
    // These eight handles serve the enabling rules, which need the toggles by role rather than by
    // name. A toggle not found leaves an empty handle, and the rules skip it.
    dHeadT = find("DHeadToggle");
    dTailT = find("DTailToggle");
    dLeftWingT = find("DLeftWingToggle");
    dRightWingT = find("DRightWingToggle");
    fHeadT = find("FHeadToggle");
    fTailT = find("FTailToggle");
    fLeftEngineT = find("FLeftEngineToggle");
    fRightEngineT = find("FRightEngineToggle");
}

// A holder already in the world means a mission was composed before, so its choices are kept and
// the last panel opens. Otherwise a holder is made from the template, or as a bare object if the
// template cannot be instantiated. The handle is set before ShowMenu because the fill methods go
// through Holder().
void LevelEditor::Start() {
    if (auto* holder = world().FindObjectOfType<BrimlowEditorScenario>(true)) {
        brimlowEditorScenario = holder;
        if (!holder->currentBrimlowScenario) holder->currentBrimlowScenario = NewScenario();
        ShowMenu(passengersMenu.get());
    } else {
        engine::GameObject* go = engine::Resources::Instantiate(kHolderTemplate);
        if (!go) go = world().CreateGameObject("BrimlowEditorScenario");
        holder = go->GetOrAddComponent<BrimlowEditorScenario>();
        holder->currentBrimlowScenario = NewScenario();
        brimlowEditorScenario = holder;
        ShowMenu(locationMenu.get());
    }
    StartCoroutine(FadeIn());
}

void LevelEditor::OnDestroy() {
    // Cleared only while it still points here, so destroying an old editor cannot wipe the
    // instance a newer one has set.
    if (instance.get() == this) instance.reset();
}

engine::Routine LevelEditor::FadeIn() {
    co_await engine::WaitForSeconds(0.5f);
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(2.5f);
}

// Toggles reach their handler by their prefix, buttons by their name; a toggle switched
// from code does not tell its listeners, so only the player's touches are applied.
void LevelEditor::BindControls() {
    using Handler = void (LevelEditor::*)(std::string_view, bool);
    ForEachDescendant(transform(), [this](engine::GameObject& go) {
        const std::string& name = go.name();
        // Toggles are tested first, and a toggle whose prefix has no handler is left unbound and
        // out of the map. An object without a fitting toggle goes on to the button test.
        if (auto* toggle = go.GetComponent<Toggle>(); toggle && !ValueOf(name).empty()) {
            Handler handler = nullptr;
            switch (name[0]) {
                case 'P': handler = &LevelEditor::ChangePlaceToggle; break;
                case 'D': handler = &LevelEditor::ChangeDamageToggle; break;
                case 'F': handler = &LevelEditor::ChangeComponentFireToggle; break;
                case 'S': handler = &LevelEditor::ChangeFireSmokeDynamicsToggle; break;
                case 'M': handler = &LevelEditor::ChangeMapPlaceToggle; break;
                case 'O': handler = &LevelEditor::ChangeOtherPassengersToggle; break;
                case 'L': handler = &LevelEditor::ChangeLuggageToggle; break;
                case 'C': handler = &LevelEditor::ChangeCrewToggle; break;
                default: break;
            }
            if (!handler) return;
            toggles_[name] = toggle;
            // The name is captured by value because the listener outlives this walk; the handler
            // needs it to read the value back out.
            toggle->onValueChanged.AddListener(*this, [this, handler, name](bool on) { (this->*handler)(name, on); });
            return;
        }
        auto* button = go.GetComponent<engine::ui::Button>();
        if (!button) return;
        if (name == "NextButton") button->onClick.AddListener(*this, [this] { Next(); });
        else if (name == "BackButton") button->onClick.AddListener(*this, [this] { Back(); });
        else if (name == "StartSimulationButton") button->onClick.AddListener(*this, [this] { StartSimulation(); });
        else if (name == "TouchToStartButton") button->onClick.AddListener(*this, [this] { ContinueToScene(); });
    });
}

// Finds toggles bound by BindControls, not arbitrary ones in the scene. The result can be null for
// an unknown name or an emptied handle.
Toggle* LevelEditor::ToggleNamed(const std::string& name) const {
    auto it = toggles_.find(name);
    return it == toggles_.end() ? nullptr : it->second.get();
}

// Gives -1 for no menu or a name outside kPanels, which callers treat as a page with nothing to
// fill, save or navigate.
int LevelEditor::PanelIndex(const MobileMenu* menu) const {
    if (!menu) return -1;
    for (int i = 0; i < 5; ++i)
        if (menu->gameObject().name() == kPanels[i]) return i;
    return -1;
}

// ---------------------------------------------------------------- navigation

void LevelEditor::Next() {
    // Once a mission start is under way, navigation is ignored so the panels cannot change under
    // FadeAndLoad.
    if (loading_) return;
    switch (PanelIndex(currentMenu.get())) {
        case kLocation: ShowMenu(componentMenu.get()); break;
        case kComponent: ShowMenu(dangerMenu.get()); break;
        case kDanger: ShowMenu(userLocationMenu.get()); break;
        case kUserLocation: ShowMenu(passengersMenu.get()); break;
        case kPassengers: StartSimulation(); break;
        default: break;
    }
}

// Leaving a panel backwards clears what it stored as well as its choices, so a mission
// started later from an earlier panel cannot keep values chosen under other limits.
void LevelEditor::Back() {
    if (loading_) return;
    BrimlowEditorScenario& h = Holder();
    BrimlowScenarioType& s = *h.currentBrimlowScenario;
    switch (PanelIndex(currentMenu.get())) {
        case kLocation: world().scenes().LoadScene(kMenuScene); break;
        case kComponent:
            // Entries are dereferenced without a null check because FillComponents rebuilt the set
            // from non-null entries when this panel opened. The mission entries and the holder's
            // flags must be cleared together, since the later panels read both.
            if (s.BrimlowAircraftDamageSet)
                for (auto& d : *s.BrimlowAircraftDamageSet) d->BrimlowIsBroken = d->BrimlowIsOnFire = false;
            h.dHead = h.dTail = h.dLeftWing = h.dRightWing = false;
            h.fHead = h.fTail = h.fLeftEngine = h.fRightEngine = false;
            // With nothing chosen no rule restricts anything, so all eight toggles become
            // available again.
            for (auto* t : {&dHeadT, &dTailT, &dLeftWingT, &dRightWingT, &fHeadT, &fTailT, &fLeftEngineT, &fRightEngineT})
                if (Toggle* toggle = t->get()) toggle->interactable = true;
            ShowMenu(locationMenu.get());
            break;
        case kDanger:
            // Clearing comes before ShowMenu, which saves the panel being left. SaveDanger then
            // finds an empty preset and returns before writing fire or smoke, so the fresh danger
            // object keeps no sources; on the river it still gets its water time.
            h.currentFireAndSmokeDynamics.clear();
            s.BrimlowDanger = std::make_shared<BrimlowDangerType>();
            ShowMenu(componentMenu.get());
            break;
        case kUserLocation:
            h.currentMapPlace = -1;
            s.BrimlowPassengersAndCrew->BrimlowUserSeatLengthPercentage = 0;
            s.BrimlowPassengersAndCrew->BrimlowUserSeatWidthPercentage = 0;
            ShowMenu(dangerMenu.get());
            break;
        case kPassengers: {
            // The -1 choices make the save inside ShowMenu skip occupancy, luggage and crew, so
            // the zeros written below survive it. They also make FillPassengers pick its defaults
            // again.
            h.currentOtherPassengers = h.currentLuggage = h.currentCrew = -1;
            auto& p = *s.BrimlowPassengersAndCrew;
            p.BrimlowOccupiedSeatsPercentage = p.BrimlowTakeLuggagePercentage = 0;
            p.BrimlowNoErrorPercentage = p.BrimlowInjuredCrewPercentage = 0;
            ShowMenu(userLocationMenu.get());
            break;
        }
        default: break;
    }
}

void LevelEditor::StartSimulation() {
    if (loading_) return;
    // Set before the coroutine starts, so a second touch during its first wait cannot begin
    // another load. It is not reset, as the editor scene is being left.
    loading_ = true;
    StartCoroutine(FadeAndLoad());
}

engine::Routine LevelEditor::FadeAndLoad() {
    co_await engine::WaitForSeconds(0.3f);
    // What the earlier panels chose is stored even when the mission starts before the
    // last panel: the open panel itself is stored as the loading page opens.
    const int open = PanelIndex(currentMenu.get());
    // Needed when the editor opened straight on the last panel: the danger panel was then never
    // left, so nothing here has saved it yet.
    if (open > kDanger) SaveDanger();
    // SaveCurrentMenuData has no case for the player zone panel, so its seat is stored here.
    // Occupancy, luggage and crew choices still at -1 are skipped.
    if (open == kUserLocation) SavePassengers();
    ShowMenu(loadingMenu.get());
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(0.5f);
    sceneLoad_ = world().scenes().LoadSceneAsync(kAircraftScene);
    // The coroutine keeps its own reference, so the operation stays alive for it whatever happens
    // to the member.
    std::shared_ptr<engine::AsyncOperation> load = sceneLoad_;
    // Activation is held back until the player touches the start button, so the wait below accepts
    // a progress of 0.9 as loaded instead of waiting for isDone. A failed load ends that wait too.
    if (load) load->allowSceneActivation = false;
    while (load && !load->isDone && load->progress < 0.9f && !load->failed) co_await engine::NextFrame();

    // Reset after the load wait, so a touch registered earlier does not skip the start prompt.
    canLoadScene = false;
    MobileMenu* page = loadingMenu.get();
    auto child = [page](const char* name) -> engine::GameObject* {
        engine::Transform* t = page ? page->transform().Find(name) : nullptr;
        return t ? &t->gameObject() : nullptr;
    };
    if (engine::GameObject* text = child("LoadingText")) text->SetActive(false);
    engine::GameObject* startButton = child("TouchToStartButton");
    // The button blinks by switching its active state every half second; ContinueToScene ends the
    // loop, which may notice the touch up to half a second later.
    while (!canLoadScene) {
        if (startButton) startButton->SetActive(!startButton->activeSelf());
        co_await engine::WaitForSeconds(0.5f);
    }
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(0.3f);
    // Matches the fade-out time, so the new scene takes over once the screen has finished fading.
    co_await engine::WaitForSeconds(0.3f);
    if (load) load->allowSceneActivation = true;
}

// Saving has to come before currentMenu changes, because SaveCurrentMenuData looks at the open
// panel. Filling comes last and rebuilds the panel from the holder on each opening. A null menu
// just closes the open one.
void LevelEditor::ShowMenu(MobileMenu* menu) {
    if (MobileMenu* open = currentMenu.get()) {
        SaveCurrentMenuData();
        open->SetIsOpen(false);
    }
    currentMenu = menu;
    if (!menu) return;
    menu->SetIsOpen(true);
    switch (PanelIndex(menu)) {
        case kLocation: FillLocation(); break;
        case kComponent: FillComponents(); break;
        case kDanger: FillDanger(); break;
        case kUserLocation: FillUserLocation(); break;
        case kPassengers: FillPassengers(); break;
        default: break;
    }
}

// Place, damage and zone are written to the mission or holder as they are touched, so just the
// danger and passenger panels need a translation step on leaving.
void LevelEditor::SaveCurrentMenuData() {
    switch (PanelIndex(currentMenu.get())) {
        case kDanger: SaveDanger(); break;
        case kPassengers: SavePassengers(); break;
        default: break;
    }
}

// This makes a row behave like radio buttons. When the player switches off the chosen toggle, the
// handler keeps the stored choice and this call turns it back on. Setting it silently avoids
// calling the handler again.
void LevelEditor::ShowRowChoice(char prefix, const std::string& chosen) {
    for (auto& [name, handle] : toggles_)
        if (name[0] == prefix)
            if (Toggle* t = handle.get()) t->SetIsOnWithoutNotify(ValueOf(name) == chosen);
}

// ---------------------------------------------------------------- place

void LevelEditor::FillLocation() {
    auto& data = *Holder().currentBrimlowScenario->BrimlowInitialData;
    // The replacement is stored as soon as the panel opens, even if the player touches nothing.
    if (data.BrimlowPlace == PlaceType::AirportGates) data.BrimlowPlace = PlaceType::AirportRunway;
    ShowRowChoice('P', std::string(Identifier(data.BrimlowPlace)));
}

void LevelEditor::ChangePlaceToggle(std::string_view toggle, bool isOn) {
    auto& data = *Holder().currentBrimlowScenario->BrimlowInitialData;
    // A value that is no PlaceType identifier leaves the stored place unchanged.
    if (isOn)
        if (auto place = FromIdentifier<PlaceType>(ValueOf(toggle))) data.BrimlowPlace = *place;
    ShowRowChoice('P', std::string(Identifier(data.BrimlowPlace)));
}

// ---------------------------------------------------------------- damage and fire

void LevelEditor::FillComponents() {
    // Rebuilds the set with one entry per part in kLevelEditorDamageOrder. Existing entries are
    // reused with their flags, missing ones are added unbroken and unburnt by default, and parts
    // outside that order drop out. All toggles are switched off first, so those left on reflect
    // the entries.
    BrimlowScenarioType& s = *Holder().currentBrimlowScenario;
    for (const char* prefix : {"D", "F"})
        for (C part : kLevelEditorDamageOrder)
            if (Toggle* t = ToggleNamed(prefix + std::string(Identifier(part)) + "Toggle")) t->SetIsOnWithoutNotify(false);
    std::vector<Ptr<BrimlowAircraftDamageType>> rebuilt;
    for (C part : kLevelEditorDamageOrder) {
        Ptr<BrimlowAircraftDamageType> entry;
        if (s.BrimlowAircraftDamageSet)
            for (auto& d : *s.BrimlowAircraftDamageSet)
                if (d && d->BrimlowAircraftComponent == part) entry = d;
        if (!entry) {
            entry = std::make_shared<BrimlowAircraftDamageType>();
            entry->BrimlowAircraftComponent = part;
        }
        const std::string id(Identifier(part));
        if (entry->BrimlowIsBroken)
            if (Toggle* t = ToggleNamed("D" + id + "Toggle")) t->SetIsOnWithoutNotify(true);
        if (entry->BrimlowIsOnFire)
            if (Toggle* t = ToggleNamed("F" + id + "Toggle")) t->SetIsOnWithoutNotify(true);
        rebuilt.push_back(entry);
    }
    s.BrimlowAircraftDamageSet = rebuilt;
    UpdateEnabledComponentToggles();
}

// Stores the state twice: in the mission's entry, which is what gets played, and in the holder's
// flag, which the enabling rules and later panels read. Damage has flags for head, tail and wings;
// fire has them for head, tail and engines. Unlike the single-choice rows, switching off is stored
// too.
void LevelEditor::SetFlag(std::string_view part, bool broken, bool isOn) {
    BrimlowEditorScenario& h = Holder();
    auto component = FromIdentifier<C>(part);
    if (!component) return;
    if (auto* entry = EntryOf(*h.currentBrimlowScenario, *component)) (broken ? entry->BrimlowIsBroken : entry->BrimlowIsOnFire) = isOn;
    if (broken) {
        if (*component == C::Head) h.dHead = isOn;
        if (*component == C::Tail) h.dTail = isOn;
        if (*component == C::LeftWing) h.dLeftWing = isOn;
        if (*component == C::RightWing) h.dRightWing = isOn;
    } else {
        if (*component == C::Head) h.fHead = isOn;
        if (*component == C::Tail) h.fTail = isOn;
        if (*component == C::LeftEngine) h.fLeftEngine = isOn;
        if (*component == C::RightEngine) h.fRightEngine = isOn;
    }
    UpdateEnabledComponentToggles();
}

void LevelEditor::ChangeDamageToggle(std::string_view toggle, bool isOn) { SetFlag(ValueOf(toggle), true, isOn); }
void LevelEditor::ChangeComponentFireToggle(std::string_view toggle, bool isOn) { SetFlag(ValueOf(toggle), false, isOn); }

// Head and tail never together; with the head or the tail at most one wing side; with
// both wing sides neither head nor tail. On the river one group at most. A rule that
// enables does so only when its condition holds and otherwise leaves the toggle alone.
void LevelEditor::UpdateEnabledComponentToggles() {
    const BrimlowEditorScenario& h = Holder();
    // A damage toggle and a fire toggle are limited as a pair, and either one being on counts as
    // chosen. For the sides, the wing's damage goes with the engine's fire.
    struct Group {
        Toggle* d;
        Toggle* f;
        bool chosen;
        void Enable(bool on) const {
            if (d) d->interactable = on;
            if (f) f->interactable = on;
        }
    };
    Group H{dHeadT.get(), fHeadT.get(), h.dHead || h.fHead};
    Group T{dTailT.get(), fTailT.get(), h.dTail || h.fTail};
    Group L{dLeftWingT.get(), fLeftEngineT.get(), h.dLeftWing || h.fLeftEngine};
    Group R{dRightWingT.get(), fRightEngineT.get(), h.dRightWing || h.fRightEngine};
    std::array<Group*, 4> all{&H, &T, &L, &R};

    // With just the head chosen, everything is enabled first and then the tail and both sides are
    // disabled. With nothing chosen, all four groups stay available.
    if (h.currentBrimlowScenario->BrimlowInitialData->BrimlowPlace == PlaceType::River) {
        for (Group* g : all) g->Enable(true);
        for (Group* g : all)
            if (g->chosen)
                for (Group* other : all)
                    if (other != g) other->Enable(false);
        return;
    }
    // Run once for each end. With the head and left side chosen, the first step disables the tail
    // and right side and keeps the left. The second step finds the tail not chosen and leaves the
    // sides alone because the head is, so the right side stays disabled.
    auto step = [&](const Group& a, const Group& b) {
        if (a.chosen) {
            b.Enable(false);
            R.Enable(!L.chosen);
            L.Enable(!R.chosen);
        } else {
            if (!L.chosen || !R.chosen) b.Enable(true);
            if (!b.chosen) {
                L.Enable(true);
                R.Enable(true);
            }
        }
    };
    step(H, T);
    step(T, H);
    // Comes last so it overrides the steps above, which leave the ends untouched when both sides
    // are chosen.
    if (L.chosen && R.chosen) {
        H.Enable(false);
        T.Enable(false);
    }
}

// ---------------------------------------------------------------- danger preset

void LevelEditor::FillDanger() {
    BrimlowEditorScenario& h = Holder();
    BrimlowScenarioType& s = *h.currentBrimlowScenario;
    // Counted afresh on each opening, because FillUserLocation lowers the stored number for the
    // chosen preset.
    h.usableExits = Presets::UsableExitCount(s.BrimlowAircraftDamageSet.value_or(std::vector<Ptr<BrimlowAircraftDamageType>>{}));
    const bool river = s.BrimlowInitialData->BrimlowPlace == PlaceType::River;
    std::vector<std::string> offered;
    bool riverCase = false;
    // The order of these cases is their priority: a burning unbroken head settles the preset
    // before the tail, the engines or the river are considered.
    if (h.fHead && !h.dHead) {
        offered = {Presets::kFireAndSmokeFromHeadToTail};
    } else if (h.fTail && !h.dTail) {
        offered = {Presets::kFireAndSmokeFromTailToHead};
    } else if (h.fLeftEngine && h.fRightEngine) {
        offered = {Presets::kFireAndSmokeFromWingsToHeadAndTail};
    } else if (river) {
        riverCase = true;
        offered = {Presets::kSmokeFromHeadToTail, Presets::kSmokeFromTailToHead, Presets::kNone};
    } else {
        // The order of the pushes decides the default. Off the river, with a broken head, two
        // usable exits and no fire, just the two smoke presets are offered and
        // kSmokeFromHeadToTail becomes the choice.
        if (!h.dHead) offered.push_back(Presets::kFireAndSmokeFromHeadToTail);
        if (h.usableExits >= 3) offered.push_back(Presets::kFireAndSmokeFromTailToHead);
        if (h.fLeftEngine || h.fRightEngine) offered.push_back(Presets::kFireAndSmokeFromWingsToHeadAndTail);
        offered.push_back(Presets::kSmokeFromHeadToTail);
        offered.push_back(Presets::kSmokeFromTailToHead);
    }
    // Each branch offers at least one preset, so front() is valid. An earlier choice is kept;
    // leaving this panel backwards clears it, so changed damage leads to a new default.
    if (h.currentFireAndSmokeDynamics.empty()) h.currentFireAndSmokeDynamics = riverCase ? Presets::kNone : offered.front();
    for (const char* preset : kPresetNames)
        if (Toggle* t = ToggleNamed("S" + std::string(preset) + "Toggle")) {
            t->interactable = std::find(offered.begin(), offered.end(), preset) != offered.end();
            t->SetIsOnWithoutNotify(h.currentFireAndSmokeDynamics == preset);
        }
}

void LevelEditor::ChangeFireSmokeDynamicsToggle(std::string_view toggle, bool isOn) {
    BrimlowEditorScenario& h = Holder();
    std::string preset = ValueOf(toggle);
    if (isOn && std::find(std::begin(kPresetNames), std::end(kPresetNames), preset) != std::end(kPresetNames))
        h.currentFireAndSmokeDynamics = preset;
    ShowRowChoice('S', h.currentFireAndSmokeDynamics);
}

void LevelEditor::SaveDanger() {
    BrimlowEditorScenario& h = Holder();
    BrimlowScenarioType& s = *h.currentBrimlowScenario;
    if (!s.BrimlowDanger) s.BrimlowDanger = std::make_shared<BrimlowDangerType>();
    const bool river = s.BrimlowInitialData->BrimlowPlace == PlaceType::River;
    // The water values are written before the preset is checked, so they follow the place even
    // when no preset is stored.
    s.BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified = river;
    if (river) s.BrimlowDanger->BrimlowWaterTimeToReachMaxLevel = 90;
    const std::string& name = h.currentFireAndSmokeDynamics;
    if (std::find(std::begin(kPresetNames), std::end(kPresetNames), name) == std::end(kPresetNames)) return;
    const BrimlowAircraftDamageType* head = EntryOf(s, C::Head);
    const bool headBurnsUnbroken = head && head->BrimlowIsOnFire && !head->BrimlowIsBroken;
    auto danger = Presets::MakeDanger(Presets::Find(name, headBurnsUnbroken, river));
    // Just the two sources are copied, since replacing the whole object would lose the water
    // values set above.
    s.BrimlowDanger->BrimlowFireSource = danger->BrimlowFireSource;
    s.BrimlowDanger->BrimlowSmokeSource = danger->BrimlowSmokeSource;
}

// ---------------------------------------------------------------- player zone

void LevelEditor::FillUserLocation() {
    BrimlowEditorScenario& h = Holder();
    BrimlowScenarioType& s = *h.currentBrimlowScenario;
    // The recount keeps the reductions below from adding up when the panel is opened again. What
    // remains is the number FillPassengers reads.
    h.usableExits = Presets::UsableExitCount(s.BrimlowAircraftDamageSet.value_or(std::vector<Ptr<BrimlowAircraftDamageType>>{}));
    std::array<bool, 6> offered;
    offered.fill(true);
    int defaultZone = -1;
    const std::string& preset = h.currentFireAndSmokeDynamics;
    if (preset == Presets::kFireAndSmokeFromHeadToTail) {
        // Zone 0 is nearest the head and zone 5 nearest the tail, so the zone where the fire
        // starts is withdrawn. If the head was neither broken nor burning, its fire also costs an
        // exit: three become two, which disables the highest occupancy and luggage choices on the
        // next panel.
        offered[0] = false;
        if (h.fHead) offered[1] = false;
        if (!h.fHead && !h.dHead) --h.usableExits;
        defaultZone = 3;
    } else if (preset == Presets::kFireAndSmokeFromTailToHead) {
        offered[5] = false;
        if (h.dHead) offered[0] = offered[1] = false;
        if (h.dTail || !h.fTail) --h.usableExits;
        defaultZone = 3;
    } else if (preset == Presets::kFireAndSmokeFromWingsToHeadAndTail) {
        offered[1] = offered[2] = offered[3] = false;
        if (h.dHead) offered[0] = false;
        if (!h.dLeftWing && !h.fLeftEngine) --h.usableExits;
        if (!h.dRightWing && !h.fRightEngine) --h.usableExits;
        defaultZone = 4;
    } else if (!preset.empty()) {
        if (h.dHead) offered[0] = offered[1] = false;
        defaultZone = 3;
    }
    // An earlier choice is kept. Without a preset the default stays -1, no toggle is lit, and
    // SavePassengers leaves the seat's length position alone.
    if (h.currentMapPlace == -1) h.currentMapPlace = defaultZone;
    for (int zone = 0; zone < 6; ++zone)
        if (Toggle* t = ToggleNamed("M" + std::to_string(zone) + "Toggle")) {
            t->interactable = offered[std::size_t(zone)];
            t->SetIsOnWithoutNotify(zone == h.currentMapPlace);
        }
}

void LevelEditor::ChangeMapPlaceToggle(std::string_view toggle, bool isOn) {
    BrimlowEditorScenario& h = Holder();
    if (int zone = DigitOf(toggle, 5); isOn && zone >= 0) h.currentMapPlace = zone;
    ShowRowChoice('M', std::to_string(h.currentMapPlace));
}

// ---------------------------------------------------------------- occupancy, luggage, crew

void LevelEditor::FillPassengers() {
    BrimlowEditorScenario& h = Holder();
    // The defaults mean 20 percent occupancy, no luggage takers and no injured crew.
    if (h.currentOtherPassengers == -1) h.currentOtherPassengers = 1;
    if (h.currentLuggage == -1) h.currentLuggage = 0;
    if (h.currentCrew == -1) h.currentCrew = 2;
    ShowRowChoice('O', std::to_string(h.currentOtherPassengers));
    ShowRowChoice('L', std::to_string(h.currentLuggage));
    ShowRowChoice('C', std::to_string(h.currentCrew));
    // The third choice, 50 percent occupancy or 30 percent luggage, needs at least three usable
    // exits. The crew row has no such limit.
    for (char row : {'O', 'L'})
        for (int digit = 0; digit < 3; ++digit)
            if (Toggle* t = ToggleNamed(std::string(1, row) + std::to_string(digit) + "Toggle"))
                t->interactable = digit < 2 || h.usableExits >= 3;
}

void LevelEditor::ChangeOtherPassengersToggle(std::string_view toggle, bool isOn) {
    BrimlowEditorScenario& h = Holder();
    if (int d = DigitOf(toggle, 2); isOn && d >= 0) h.currentOtherPassengers = d;
    ShowRowChoice('O', std::to_string(h.currentOtherPassengers));
}

void LevelEditor::ChangeLuggageToggle(std::string_view toggle, bool isOn) {
    BrimlowEditorScenario& h = Holder();
    if (int d = DigitOf(toggle, 2); isOn && d >= 0) h.currentLuggage = d;
    ShowRowChoice('L', std::to_string(h.currentLuggage));
}

void LevelEditor::ChangeCrewToggle(std::string_view toggle, bool isOn) {
    BrimlowEditorScenario& h = Holder();
    if (int d = DigitOf(toggle, 2); isOn && d >= 0) h.currentCrew = d;
    ShowRowChoice('C', std::to_string(h.currentCrew));
}

// Runs on each save, so the seat is drawn anew and the last draw counts. Zone 3, for example,
// gives a length position from 44 to 54, while the width is drawn across the whole cabin.
void LevelEditor::SavePassengers() {
    BrimlowEditorScenario& h = Holder();
    auto& p = *h.currentBrimlowScenario->BrimlowPassengersAndCrew;
    BrimlowDraws& draws = BrimlowDraws::Current();
    if (h.currentMapPlace >= 0 && h.currentMapPlace < 6) {
        const auto& zone = kZones[std::size_t(h.currentMapPlace)];
        p.BrimlowUserSeatLengthPercentage = draws.Float(zone[0], zone[1]);
    }
    p.BrimlowUserSeatWidthPercentage = draws.Float(0, 100);
    // A choice of -1 means not chosen, and its stored percentage is left as it was.
    auto in = [](int choice) { return choice >= 0 && choice < 3; };
    if (in(h.currentOtherPassengers)) p.BrimlowOccupiedSeatsPercentage = kOccupancy[std::size_t(h.currentOtherPassengers)];
    if (in(h.currentLuggage)) {
        p.BrimlowTakeLuggagePercentage = kLuggage[std::size_t(h.currentLuggage)];
        // Luggage takers and error-free passengers always add up to 100: choice 1 stores 10 and
        // 90.
        p.BrimlowNoErrorPercentage = 100 - p.BrimlowTakeLuggagePercentage;
    }
    if (in(h.currentCrew)) p.BrimlowInjuredCrewPercentage = kInjuredCrew[std::size_t(h.currentCrew)];
}
