/*
 * Runs the scenario editor: controls are bound by object name, and ShowMenu saves the page being
 * left, then fills the next one from currentBrimlowScenario. Damage toggles and passenger sliders
 * write to that scenario at once, while names, place, water time and fire and smoke settings wait
 * for SaveCurrentMenuData. The load page replaces the scenario with one read from disk, and
 * opening SimulatePanel writes it back to a file. Starting the simulation keeps this object alive
 * through the scene load.
 */
#include "game/generator/BrimlowUI.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/common/Utility.h"
#include "game/generator/BrimlowScenarioFiles.h"

CABINDRILL_COMPONENT(BrimlowUI);

using namespace Schemas;
using C = BrimlowAircraftComponentType;

namespace {

// Sets the order of the dropdown. The choice is read back by its text, not its index, so the order
// can change without affecting saved places.
constexpr PlaceType kPlaces[] = {PlaceType::AirportRunway, PlaceType::AirportOverrunArea, PlaceType::WildField,
                                 PlaceType::River};
// Followed by an index into scenarioFileNames; ChangeExistingScenarioSelection parses that index
// back out of the name.
constexpr std::string_view kEntryPrefix = "ScenarioButton";
// The order must match the value arrays in FillDangerSection and SaveDangerSection. With a prefix
// and suffix these become object names such as "FRange1PreSlider".
constexpr const char* kRanges[] = {"Range1Pre", "Range2Pre", "Range1Post", "Range2Post"};

template <class T>
T* ComponentOf(engine::GameObject* go) {
    return go ? go->GetComponent<T>() : nullptr;
}

void SetText(engine::GameObject* go, const std::string& text) {
    if (auto* t = ComponentOf<engine::ui::Text>(go)) t->text = text;
}

// Cuts off the fraction, so 49.9 shows as "49%".
std::string Percent(float value) { return std::to_string(int(value)) + "%"; }

// Invariant decimal text; anything else is no number.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be used up, so "12s" fails. The finite check is needed because
    // from_chars also accepts "inf" and "nan".
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string NumberText(double v) {
    // Without a precision to_chars gives the shortest text that reads back as the same double,
    // such as "90", and that fits in 32 characters.
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

// Finds the part's entry or appends one, creating the set if absent. The reference points into the
// vector, so use or copy it before another entry is added.
Ptr<BrimlowAircraftDamageType>& EntryIn(BrimlowScenarioType& s, C part) {
    if (!s.BrimlowAircraftDamageSet) s.BrimlowAircraftDamageSet.emplace();
    for (auto& d : *s.BrimlowAircraftDamageSet)
        if (d && d->BrimlowAircraftComponent == part) return d;
    auto d = std::make_shared<BrimlowAircraftDamageType>();
    d->BrimlowAircraftComponent = part;
    return s.BrimlowAircraftDamageSet->emplace_back(d);
}

// The damage set in the enumeration's order, six entries, the existing ones kept as they are.
void RebuildDamageSet(BrimlowScenarioType& s) {
    // Built apart from the scenario's own set, which EntryIn searches and may extend meanwhile.
    // Null entries and later duplicates of a part drop out.
    std::vector<Ptr<BrimlowAircraftDamageType>> rebuilt;
    for (C part : kLevelEditorDamageOrder) rebuilt.push_back(EntryIn(s, part));
    s.BrimlowAircraftDamageSet = rebuilt;
}

// Goes depth first through all levels below the given transform, which is not passed to the
// function itself.
void ForEachDescendant(engine::Transform& t, const std::function<void(engine::GameObject&)>& fn) {
    for (engine::Transform* c : t.children()) {
        fn(c->gameObject());
        ForEachDescendant(*c, fn);
    }
}

}  // namespace

void BrimlowUI::Awake() {
    instance = this;
    BindControls();
}

void BrimlowUI::Start() { ShowMenu(createOrNewMenu.get()); }

void BrimlowUI::OnDestroy() {
    // Another instance may have registered itself since, and its handle must stay.
    if (instance.get() == this) instance.reset();
}

MobileMenu* BrimlowUI::Page(std::string_view name) const {
    // Looks at direct children only; a missing page, or one without a MobileMenu, gives null.
    engine::Transform* t = transform().FindDirectChild(std::string(name));
    return t ? t->gameObject().GetComponent<MobileMenu>() : nullptr;
}

// Searching within one page lets different pages use the same control names. Callers pass the
// result through null checks, so a layout may lack a control.
engine::GameObject* BrimlowUI::Child(std::string_view pageName, std::string_view name) const {
    MobileMenu* page = Page(pageName);
    return page ? Utility::RecursiveSearch(&page->gameObject(), name) : nullptr;
}

// Buttons "To" + a page open it; the toggles and sliders reach their handlers by name.
void BrimlowUI::BindControls() {
    // An object counts as the first kind found, in the order button, toggle, slider.
    ForEachDescendant(transform(), [this](engine::GameObject& go) {
        const std::string& name = go.name();
        if (auto* b = go.GetComponent<engine::ui::Button>()) {
            if (name.rfind("To", 0) == 0 && name.size() > 2) {
                std::string page = name.substr(2);
                // The page is looked up at the click, so "ToDamagePanel" opens "DamagePanel". An
                // unknown page gives null, which closes the current page and opens none.
                b->onClick.AddListener(*this, [this, page] { ShowMenu(Page(page)); });
            } else if (name == "NewScenarioButton") {
                b->onClick.AddListener(*this, [this] { CreateNewScenario(); });
            } else if (name == "EditButton") {
                b->onClick.AddListener(*this, [this] { ShowMenu(initialDataMenu.get()); });
            } else if (name == "SimulateButton" || name == "StartSimulationButton") {
                b->onClick.AddListener(*this, [this] { StartSimulation(); });
            }
        } else if (auto* t = go.GetComponent<engine::ui::Toggle>()) {
            // Tested before the single-letter prefixes, because "FireToggle" would otherwise pass
            // as the fire toggle of an aircraft part.
            if (name == "FireToggle" || name == "SmokeToggle")
                t->onValueChanged.AddListener(*this, [this, name](bool on) { ChangeFireSmokeToggle(name, on); });
            else if (name.size() > 7 && name[0] == 'D')
                t->onValueChanged.AddListener(*this, [this, name](bool on) { ChangeDamageToggle(name, on); });
            else if (name.size() > 7 && name[0] == 'F')
                t->onValueChanged.AddListener(*this, [this, name](bool on) { ChangeComponentFireToggle(name, on); });
        } else if (auto* s = go.GetComponent<engine::ui::Slider>()) {
            engine::GameObject* slider = &go;
            // Passenger sliders share this plain name and are told apart by their parent panel;
            // the other sliders belong to the fire and smoke ranges.
            if (name == "Slider")
                s->onValueChanged.AddListener(*this, [this, slider](float v) { ChangePassenderAndCrewSlider(*slider, v); });
            else
                s->onValueChanged.AddListener(*this, [this, slider](float v) { ChangeFireAndSmokeSlider(*slider, v); });
        }
    });
}

// ---------------------------------------------------------------- pages

void BrimlowUI::ShowMenu(MobileMenu* page) {
    if (MobileMenu* open = currentMenu.get()) {
        // Has to run before currentMenu changes, since it uses that to decide which controls to
        // read.
        SaveCurrentMenuData();
        open->SetIsOpen(false);
    }
    currentMenu = page;
    if (!page) return;
    page->SetIsOpen(true);
    const std::string& name = page->gameObject().name();
    if (name == "NewOrLoadPanel") {
        // Dropping the scenario leaves the editing pages unfilled until another is created or
        // loaded.
        currentBrimlowScenario.reset();
    } else if (name == "LoadPanel") {
        FillLoadPage();
    } else if (!currentBrimlowScenario) {
        return;  // the pages below edit a scenario; none is open
    } else if (name == "InitialDataPanel") {
        auto& data = *currentBrimlowScenario->BrimlowInitialData;
        if (auto* d = ComponentOf<engine::ui::Dropdown>(Child(name, "PlaceDropdown"))) {
            d->ClearOptions();
            std::vector<std::string> options;
            // A place that is not in kPlaces shows as the first option.
            int chosen = 0;
            for (PlaceType p : kPlaces) {
                if (p == data.BrimlowPlace) chosen = int(options.size());
                options.emplace_back(Identifier(p));
            }
            d->AddOptions(options);
            d->SetValueWithoutNotify(chosen);
            d->RefreshShownValue();
        }
        if (auto* f = ComponentOf<engine::ui::InputField>(Child(name, "NameInputField")))
            f->SetTextWithoutNotify(data.BrimlowScenarioName.value_or(""));
        if (auto* f = ComponentOf<engine::ui::InputField>(Child(name, "DescriptionInputField")))
            f->SetTextWithoutNotify(data.BrimlowScenarioDescription.value_or(""));
    } else if (name == "DamagePanel") {
        FillDamage('D');
    } else if (name == "DangerPanel") {
        FillDamage('F');
        const BrimlowDangerType& danger = *currentBrimlowScenario->BrimlowDanger;
        // An unspecified time shows as blank, which SaveCurrentMenuData reads back as unspecified.
        if (auto* f = ComponentOf<engine::ui::InputField>(Child(name, "WaterInputField")))
            f->SetTextWithoutNotify(danger.BrimlowWaterTimeToReachMaxLevelSpecified
                                        ? NumberText(danger.BrimlowWaterTimeToReachMaxLevel)
                                        : "");
        FillDangerSection('F');
        FillDangerSection('S');
    } else if (name == "PassengersAndCrewPanel") {
        const auto& p = *currentBrimlowScenario->BrimlowPassengersAndCrew;
        const std::pair<const char*, double> values[] = {
            {"UserSeatLengthPercentagePanel", p.BrimlowUserSeatLengthPercentage},
            {"UserSeatWidthPercentagePanel", p.BrimlowUserSeatWidthPercentage},
            {"OccupiedSeatsPercentagePanel", p.BrimlowOccupiedSeatsPercentage},
            {"TakeLuggagePercentagePanel", p.BrimlowTakeLuggagePercentage},
            {"InjuredCrewPercentagePanel", p.BrimlowInjuredCrewPercentage}};
        for (auto [panel, value] : values) {
            engine::GameObject* box = Child(name, panel);
            if (!box) continue;
            // Without a notification the change handler does not run, so the stored double is not
            // overwritten by its float form; the value text is therefore set separately below.
            if (auto* s = ComponentOf<engine::ui::Slider>(Utility::RecursiveSearch(box, "Slider")))
                s->SetValueWithoutNotify(float(value));
            SetText(Utility::RecursiveSearch(box, "ValueText"), Percent(float(value)));
        }
    } else if (name == "SimulatePanel") {
        // The page just left has already been saved into the scenario, so the file receives its
        // latest input.
        SaveScenario();
    }
}

// 'D' shows the broken flags on DamagePanel, 'F' the burning flags on DangerPanel.
void BrimlowUI::FillDamage(char prefix) {
    const std::string page = prefix == 'D' ? "DamagePanel" : "DangerPanel";
    // Cleared first, since the toggles may still show the state of a scenario opened earlier.
    for (C part : kLevelEditorDamageOrder)
        if (auto* t = ComponentOf<engine::ui::Toggle>(Child(page, prefix + std::string(Identifier(part)) + "Toggle")))
            t->SetIsOnWithoutNotify(false);
    // Leaves one non-null entry per part, which the loop below relies on when it dereferences
    // them.
    RebuildDamageSet(*currentBrimlowScenario);
    for (auto& d : *currentBrimlowScenario->BrimlowAircraftDamageSet)
        if (prefix == 'D' ? d->BrimlowIsBroken : d->BrimlowIsOnFire)
            if (auto* t = ComponentOf<engine::ui::Toggle>(
                    Child(page, prefix + std::string(Identifier(d->BrimlowAircraftComponent)) + "Toggle")))
                t->SetIsOnWithoutNotify(true);
}

void BrimlowUI::FillDangerSection(char prefix) {
    const BrimlowDangerType& danger = *currentBrimlowScenario->BrimlowDanger;
    const auto& list = prefix == 'F' ? danger.BrimlowFireSource : danger.BrimlowSmokeSource;
    // The page can show one source, so the first is used; an absent or empty list or a null first
    // entry counts as switched off.
    const BrimlowDangerDynamicsType* source = list && !list->empty() ? list->front().get() : nullptr;
    const std::string p(1, prefix);
    if (auto* t = ComponentOf<engine::ui::Toggle>(Child("DangerPanel", prefix == 'F' ? "FireToggle" : "SmokeToggle")))
        t->SetIsOnWithoutNotify(source != nullptr);
    // The cover is active exactly while there is no source.
    if (engine::GameObject* cover = Child("DangerPanel", p + "CoverPanel")) cover->SetActive(source == nullptr);
    // Zeros replace whatever the sliders showed for an earlier scenario.
    const double values[] = {source ? source->BrimlowRange1Pre : 0, source ? source->BrimlowRange2Pre : 0,
                             source ? source->BrimlowRange1Post : 0, source ? source->BrimlowRange2Post : 0};
    for (int i = 0; i < 4; ++i) {
        if (auto* s = ComponentOf<engine::ui::Slider>(Child("DangerPanel", p + kRanges[i] + "Slider")))
            s->SetValueWithoutNotify(float(values[i]));
        if (engine::GameObject* box = Child("DangerPanel", p + kRanges[i] + "Panel"))
            SetText(Utility::RecursiveSearch(box, "ValueText"), Percent(float(values[i])));
    }
    if (auto* f = ComponentOf<engine::ui::InputField>(Child("DangerPanel", p + "TimeInputField")))
        f->SetTextWithoutNotify(source ? NumberText(source->BrimlowTimeFromPreToPost) : "");
}

// ---------------------------------------------------------------- the file list

void BrimlowUI::FillLoadPage() {
    engine::GameObject* content = Child("LoadPanel", "ScenariosContent");
    if (content) {
        // Gathered first, so that the child list is not walked while its objects are being
        // destroyed.
        std::vector<engine::GameObject*> old;
        for (engine::Transform* c : content->transform().children()) old.push_back(&c->gameObject());
        for (engine::GameObject* go : old) world().DestroyImmediate(go);
    }
    scenarioFileNames.clear();
    std::vector<BrimlowScenarioFiles::Entry> entries = BrimlowScenarioFiles::List(scenarioFolder);
    engine::GameObject* templ = Child("LoadPanel", "ScenarioEntryPanelTemplate");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Stored even when no entry can be drawn, which keeps the index here equal to the number
        // in the entry's name.
        scenarioFileNames.push_back(entries[i].file);
        if (!templ || !content) continue;
        engine::GameObject* entry = world().Instantiate(*templ, &content->transform());
        entry->SetName(std::string(kEntryPrefix) + std::to_string(i));
        entry->transform().SetLocalScale({1, 1, 1});
        entry->SetActive(true);
        const auto& data = *entries[i].scenario->BrimlowInitialData;
        SetText(Utility::RecursiveSearch(entry, "NameText"), data.BrimlowScenarioName.value_or(""));
        SetText(Utility::RecursiveSearch(entry, "DescriptionText"), data.BrimlowScenarioDescription.value_or(""));
        const std::string entryName = entry->name();
        if (auto* b = ComponentOf<engine::ui::Button>(entry))
            b->onClick.AddListener(*this, [this, entryName] { ChangeExistingScenarioSelection(entryName); });
    }
    if (auto* rect = content ? content->GetComponent<engine::ui::RectTransform>() : nullptr)
        rect->sizeDelta.y = 100.0f * float(entries.size());
    const bool any = !entries.empty();
    // With an empty list there is nothing to simulate or edit, so both buttons are disabled.
    for (const char* button : {"SimulateButton", "EditButton"})
        if (auto* b = ComponentOf<engine::ui::Button>(Child("LoadPanel", button))) b->interactable = any;
    if (any) {
        // The first entry is preselected; a selected entry is marked by its button being not
        // interactable.
        currentExistingScenarioSelection = 0;
        currentBrimlowScenario = entries[0].scenario;
        if (auto* b = ComponentOf<engine::ui::Button>(Child("LoadPanel", std::string(kEntryPrefix) + "0")))
            b->interactable = false;
    }
}

// Makes the named entry the current scenario, or changes nothing if the name, its number or the
// file cannot be used.
void BrimlowUI::ChangeExistingScenarioSelection(std::string_view entry) {
    if (entry.substr(0, kEntryPrefix.size()) != kEntryPrefix) return;
    int index = -1;
    std::string_view digits = entry.substr(kEntryPrefix.size());
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The number must fill the rest of the name and lie within the list: "ScenarioButton12" gives
    // 12 and needs at least 13 files, while "ScenarioButton1x" is ignored.
    if (ec != std::errc() || ptr != digits.data() + digits.size() || index < 0 ||
        std::size_t(index) >= scenarioFileNames.size())
        return;
    // Read from disk again because FillLoadPage keeps the paths of the listed files, not their
    // scenarios, apart from the preselected one.
    auto scenario = BrimlowScenarioFiles::Read(scenarioFileNames[std::size_t(index)]);
    if (!scenario) return;  // gone or spoilt since the list was made; the selection stays
    // The old button is released while currentExistingScenarioSelection still holds its index.
    if (auto* b = ComponentOf<engine::ui::Button>(
            Child("LoadPanel", std::string(kEntryPrefix) + std::to_string(currentExistingScenarioSelection))))
        b->interactable = true;
    currentExistingScenarioSelection = index;
    currentBrimlowScenario = scenario;
    if (auto* b = ComponentOf<engine::ui::Button>(Child("LoadPanel", entry))) b->interactable = false;
}

// ---------------------------------------------------------------- editing

void BrimlowUI::CreateNewScenario() {
    auto s = std::make_shared<BrimlowScenarioType>();
    // The editing pages dereference the initial data, danger and passenger objects without a
    // check, so all three are made here.
    s->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    s->BrimlowAircraftDamageSet.emplace();
    s->BrimlowDanger = std::make_shared<BrimlowDangerType>();
    s->BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
    // Must come before ShowMenu, which fills the page only if a scenario is open.
    currentBrimlowScenario = s;
    ShowMenu(initialDataMenu.get());
}

// Copies the open page's pending input into the scenario. The damage and passenger pages need no
// branch, as their handlers have already stored each change.
void BrimlowUI::SaveCurrentMenuData() {
    MobileMenu* page = currentMenu.get();
    if (!page || !currentBrimlowScenario) return;
    const std::string& name = page->gameObject().name();
    if (name == "InitialDataPanel") {
        auto& data = *currentBrimlowScenario->BrimlowInitialData;
        if (auto* f = ComponentOf<engine::ui::InputField>(Child(name, "NameInputField")))
            data.BrimlowScenarioName = f->text();
        if (auto* f = ComponentOf<engine::ui::InputField>(Child(name, "DescriptionInputField")))
            data.BrimlowScenarioDescription = f->text();
        data.BrimlowAircraftModel = AircraftModelType::AirbusA320;
        // The default for a missing dropdown or a caption that names no place.
        data.BrimlowPlace = PlaceType::AirportRunway;
        if (auto* d = ComponentOf<engine::ui::Dropdown>(Child(name, "PlaceDropdown")))
            if (auto place = FromIdentifier<PlaceType>(d->captionString())) data.BrimlowPlace = *place;
    } else if (name == "DangerPanel") {
        BrimlowDangerType& danger = *currentBrimlowScenario->BrimlowDanger;
        if (auto* f = ComponentOf<engine::ui::InputField>(Child(name, "WaterInputField"))) {
            double seconds = 0;
            // Text that is no number counts as no water time.
            danger.BrimlowWaterTimeToReachMaxLevelSpecified = ParseNumber(f->text(), seconds) && seconds >= 0;
            // Without a valid time the old number stays, but the cleared flag makes ShowMenu show
            // a blank.
            if (danger.BrimlowWaterTimeToReachMaxLevelSpecified) danger.BrimlowWaterTimeToReachMaxLevel = seconds;
        }
        SaveDangerSection('F');
        SaveDangerSection('S');
    }
}

// Rebuilds the section from its controls, so the list afterwards is either absent or holds exactly
// one new source.
void BrimlowUI::SaveDangerSection(char prefix) {
    BrimlowDangerType& danger = *currentBrimlowScenario->BrimlowDanger;
    auto& list = prefix == 'F' ? danger.BrimlowFireSource : danger.BrimlowSmokeSource;
    const std::string p(1, prefix);
    auto* toggle = ComponentOf<engine::ui::Toggle>(Child("DangerPanel", prefix == 'F' ? "FireToggle" : "SmokeToggle"));
    // A missing toggle counts as off, and the list is then removed rather than left empty.
    if (!toggle || !toggle->isOn()) {
        list.reset();
        return;
    }
    auto source = std::make_shared<BrimlowDangerDynamicsType>();
    // Same order as kRanges, so index i pairs each slider with its field; without a slider the
    // field keeps its initial value.
    double* fields[] = {&source->BrimlowRange1Pre, &source->BrimlowRange2Pre, &source->BrimlowRange1Post,
                        &source->BrimlowRange2Post};
    for (int i = 0; i < 4; ++i)
        if (auto* s = ComponentOf<engine::ui::Slider>(Child("DangerPanel", p + kRanges[i] + "Slider")))
            *fields[i] = s->value();
    float seconds = 0;
    // Text that is no number, and negative values such as "-5", give 0 seconds.
    if (auto* f = ComponentOf<engine::ui::InputField>(Child("DangerPanel", p + "TimeInputField")))
        if (!ParseNumber(f->text(), seconds) || seconds < 0) seconds = 0;
    source->BrimlowTimeFromPreToPost = seconds;
    list.emplace(1, source);
}

void BrimlowUI::ChangeDamageToggle(std::string_view toggle, bool isOn) {
    if (!currentBrimlowScenario || toggle.size() <= 7 || toggle.substr(toggle.size() - 6) != "Toggle") return;
    // One prefix letter and the six of "Toggle" surround the part's identifier: "DTailToggle" has
    // 11 characters, and the 4 from position 1 give "Tail". An unknown identifier changes nothing.
    if (auto part = FromIdentifier<C>(toggle.substr(1, toggle.size() - 7)))
        EntryIn(*currentBrimlowScenario, *part)->BrimlowIsBroken = isOn;
}

// Takes the name apart as ChangeDamageToggle does, but sets the burning flag, adding an entry for
// the part if there is none.
void BrimlowUI::ChangeComponentFireToggle(std::string_view toggle, bool isOn) {
    if (!currentBrimlowScenario || toggle.size() <= 7 || toggle.substr(toggle.size() - 6) != "Toggle") return;
    if (auto part = FromIdentifier<C>(toggle.substr(1, toggle.size() - 7)))
        EntryIn(*currentBrimlowScenario, *part)->BrimlowIsOnFire = isOn;
}

void BrimlowUI::ChangeFireSmokeToggle(std::string_view toggle, bool isOn) {
    if (toggle != "FireToggle" && toggle != "SmokeToggle") return;
    // Only the cover follows at once, "FCoverPanel" for "FireToggle"; the source itself is made or
    // removed in SaveDangerSection.
    if (engine::GameObject* cover = Child("DangerPanel", std::string(1, toggle[0]) + "CoverPanel")) cover->SetActive(!isOn);
}

void BrimlowUI::ChangePassenderAndCrewSlider(engine::GameObject& slider, float value) {
    engine::Transform* parent = slider.transform().parent();
    if (!parent) return;
    // The text follows the slider even when no scenario is open to take the value.
    SetText(Utility::RecursiveSearch(&parent->gameObject(), "ValueText"), Percent(value));
    if (!currentBrimlowScenario) return;
    auto& p = *currentBrimlowScenario->BrimlowPassengersAndCrew;
    // The parent's name selects the field, so these panel names must match those used when
    // ShowMenu fills the page.
    const std::string& panel = parent->gameObject().name();
    if (panel == "UserSeatLengthPercentagePanel") p.BrimlowUserSeatLengthPercentage = value;
    else if (panel == "UserSeatWidthPercentagePanel") p.BrimlowUserSeatWidthPercentage = value;
    else if (panel == "OccupiedSeatsPercentagePanel") p.BrimlowOccupiedSeatsPercentage = value;
    else if (panel == "TakeLuggagePercentagePanel") {
        p.BrimlowTakeLuggagePercentage = value;
        // The two shares are kept at a sum of 100: luggage at 30 gives 70 without error.
        p.BrimlowNoErrorPercentage = 100 - p.BrimlowTakeLuggagePercentage;
    } else if (panel == "InjuredCrewPercentagePanel") p.BrimlowInjuredCrewPercentage = value;
    else engine::Debug::Log(panel);
}

// Updates the text alone; the value is read from the slider when the page is saved.
void BrimlowUI::ChangeFireAndSmokeSlider(engine::GameObject& slider, float value) {
    if (engine::Transform* parent = slider.transform().parent())
        SetText(Utility::RecursiveSearch(&parent->gameObject(), "ValueText"), Percent(value));
}

// ---------------------------------------------------------------- files and play

void BrimlowUI::ShowMessage(const std::string& text) { SetText(Child("SimulatePanel", "MessageText"), text); }

std::string BrimlowUI::SaveScenario() {
    if (!currentBrimlowScenario) return "no scenario";
    // Picks up input of a page that is still open; on SimulatePanel itself there is nothing to
    // gather.
    SaveCurrentMenuData();
    std::string error = BrimlowScenarioFiles::Save(scenarioFolder, *currentBrimlowScenario);
    if (!error.empty()) engine::Debug::LogWarning(error);
    // Also called after success, when the empty text clears an earlier error.
    ShowMessage(error);
    return error;
}

void BrimlowUI::StartSimulation() {
    if (!currentBrimlowScenario) return;
    // The scenario is held by this component, so its object must be kept before the scene changes.
    world().DontDestroyOnLoad(&gameObject());
    // Saves the open page into the scenario in memory and closes it; no file is written here.
    ShowMenu(nullptr);
    // The scene's name is the identifier of the aircraft model, so each selectable model needs a
    // scene of that name.
    world().scenes().LoadScene(std::string(Identifier(currentBrimlowScenario->BrimlowInitialData->BrimlowAircraftModel)));
}
