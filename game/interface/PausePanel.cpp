/*
 * Runs the in-game pause menu: it freezes and restores time and sound, and edits the sensitivity,
 * axis inversion and subtitle settings. Start finds the widgets, fills in defaults for unset
 * settings, shows the stored values and only then binds the handlers. Those handlers update the
 * widgets and write to Settings at once, while ResumeGame passes the sensitivity and subtitle
 * changes on to the running game. PauseGame and ResumeGame form a pair that shares the
 * audioSources list and the paused flag.
 */
#include "game/interface/PausePanel.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "game/interface/SubtitleManager.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserControls.h"
#include "game/services/AdEventUtils.h"
#include "game/services/DunmereLogger.h"

using engine::Settings;

namespace {

// Below the panel, found whether or not the menu is shown ("PauseMenu/Controls/Slider").
template <class T>
engine::Handle<T> WidgetAt(engine::Transform& panel, const char* path) {
    // A missing object and a missing component both give an empty handle, which is why callers
    // test each widget before using it.
    engine::Transform* t = panel.Find(path);
    return engine::Handle<T>(t ? t->gameObject().GetComponent<T>() : nullptr);
}

UserControls* PlayerControls() {
    engine::GameObject* user = engine::World::Current().Find("MaleUser");
    return user ? user->GetComponent<UserControls>() : nullptr;
}

}  // namespace

void PausePanel::Start() {
    paused = false;
    if (engine::Transform* b = transform().FindDirectChild("PauseButton")) pauseButton = &b->gameObject();
    if (engine::Transform* m = transform().FindDirectChild("PauseMenu")) pauseMenu = &m->gameObject();
    if (pauseButton) pauseButton->SetActive(true);
    if (pauseMenu) pauseMenu->SetActive(false);
    toggleActiveSprite = engine::Texture::Load("Toggle_Active");
    toggleDeactiveSprite = engine::Texture::Load("Toggle_Deactive");
    radioActiveSprite = engine::Texture::Load("Radio_Active");
    radioDeactiveSprite = engine::Texture::Load("Radio_Deactive");
    sensitivitySlider = WidgetAt<engine::ui::Slider>(transform(), "PauseMenu/Controls/Slider");
    sensitivityText = WidgetAt<engine::ui::Text>(transform(), "PauseMenu/Controls/Perc");
    toggleXImage = WidgetAt<engine::ui::Image>(transform(), "PauseMenu/Controls/Toggle_X");
    toggleYImage = WidgetAt<engine::ui::Image>(transform(), "PauseMenu/Controls/Toggle_Y");
    radioSubOnImage = WidgetAt<engine::ui::Image>(transform(), "PauseMenu/Subtitles/Toggle_Enabled");
    radioSubOffImage = WidgetAt<engine::ui::Image>(transform(), "PauseMenu/Subtitles/Toggle_Disabled");

    // Here -1 means that nothing was stored yet. The first run then saves 50, so later reads of
    // the key find a real value.
    int sensitivity = Settings::GetInt("IntSensitivity", -1);
    if (sensitivity == -1) {
        sensitivity = 50;
        Settings::SetInt("IntSensitivity", 50);
        Settings::Save();
        if (sensitivityText) sensitivityText->text = "50%";
    }
    // The slider shows the value in use, also on the first run (not the -1 read above),
    // and the text what the slider holds once its range has had its say.
    if (sensitivitySlider) {
        // Setting the value without notifying keeps this display step from acting like a change
        // made by the player, which SetSensitivity would save.
        sensitivitySlider->SetValueWithoutNotify(float(sensitivity));
        ShowSensitivity();
    }

    // Only the exact text "Yes" counts as inverted; an unset key or any other text leaves the axis
    // normal.
    invertedY = Settings::GetString("InvertVerticalAxis", "") == "Yes";
    invertedX = Settings::GetString("InvertHorizontalAxis", "") == "Yes";
    if (toggleYImage) toggleYImage->sprite = invertedY ? toggleActiveSprite : toggleDeactiveSprite;
    if (toggleXImage) toggleXImage->sprite = invertedX ? toggleActiveSprite : toggleDeactiveSprite;

    int subtitles = Settings::GetInt("UseSubtitles", -1);
    // Anything other than 0 or 1, including the -1 of an unset key, is replaced by a choice based
    // on the device language: off for English, on for every other language. The result is saved,
    // so the language is not consulted again while a valid choice is stored.
    if (subtitles != 0 && subtitles != 1) {
        subtitles = engine::Device::Info().systemLanguage == "English" ? 0 : 1;
        Settings::SetInt("UseSubtitles", subtitles);
        Settings::Save();
    }
    ShowSubtitleChoice(subtitles == 1);
    BindControls();
}

// The scene's buttons, slider and toggles reach their handlers here.
void PausePanel::BindControls() {
    // A missing object or one without a Button is skipped, so a scene lacking one control still
    // gets the others bound.
    auto click = [this](engine::GameObject* go, std::function<void()> fn) {
        if (!go) return;
        if (auto* b = go->GetComponent<engine::ui::Button>()) b->onClick.AddListener(*this, std::move(fn));
    };
    auto at = [this](const char* path) -> engine::GameObject* {
        engine::Transform* t = transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    click(pauseButton.get(), [this] { PauseGame(); });
    click(at("PauseMenu/Resume"), [this] { ResumeGame(); });
    click(at("PauseMenu/Exit"), [this] { ExitToMenu(); });
    click(at("PauseMenu/Controls/Toggle_X"), [this] { SetInvertHAxis(); });
    click(at("PauseMenu/Controls/Toggle_Y"), [this] { SetInvertVAxis(); });
    click(at("PauseMenu/Subtitles/Toggle_Enabled"), [this] { SetSubtitles(1); });
    click(at("PauseMenu/Subtitles/Toggle_Disabled"), [this] { SetSubtitles(0); });
    if (sensitivitySlider) sensitivitySlider->onValueChanged.AddListener(*this, [this](float) { SetSensitivity(); });
}

void PausePanel::ShowSubtitleChoice(bool on) {
    if (radioSubOnImage) radioSubOnImage->sprite = on ? radioActiveSprite : radioDeactiveSprite;
    if (radioSubOffImage) radioSubOffImage->sprite = on ? radioDeactiveSprite : radioActiveSprite;
}

void PausePanel::PauseGame() {
    paused = true;
    if (pauseButton) pauseButton->SetActive(false);
    if (pauseMenu) pauseMenu->SetActive(true);
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) logger->GamePaused();
    // A time scale of 0 stops scaled game time, but it does not silence audio; the sources and the
    // listener volume are handled separately below.
    engine::Time::SetTimeScale(0);
    // The list is rebuilt on each pause, so ResumeGame works on the sources of the latest pause
    // and not on leftovers from an earlier one.
    audioSources.clear();
    for (engine::AudioSource* s : engine::AudioListener::AllSources()) {
        s->Pause();
        audioSources.emplace_back(s);
    }
    engine::AudioListener::SetVolume(0);
    AdEventUtils::ShowInterstitialAd();
}

void PausePanel::ResumeGame() {
    // Time and sound come back first: nothing below may leave the game paused.
    engine::Time::SetTimeScale(1);
    // A source may have been destroyed since the pause, so each handle is tested before use.
    for (auto& s : audioSources)
        if (s) s->UnPause();
    engine::AudioListener::SetVolume(1);
    paused = false;
    if (pauseButton) pauseButton->SetActive(true);
    if (pauseMenu) pauseMenu->SetActive(false);
    if (DunmereLogger* logger = DunmereLogger::loggerInstance.get()) logger->GameResumed();
    // The menu handlers only wrote to Settings, so the player's controls and the SimulationManager
    // are told about the new values here, when play continues.
    if (UserControls* controls = PlayerControls()) controls->UpdateSensitivity();
    bool subtitles = Settings::GetInt("UseSubtitles", 0) != 0;
    if (SimulationManager* sm = SimulationManager::simulationManagerInstance.get()) {
        sm->useSubtitles = subtitles;
    }
    if (!subtitles)
        if (SubtitleManager* line = SubtitleManager::subtitleManagerInstance.get()) line->StartNewSubtitle("");
}

void PausePanel::ExitToMenu() {
    if (UserControls* controls = PlayerControls()) controls->ReturnToMenu();
    // Time scale and volume are engine-wide, not part of this panel, so the zeros set by PauseGame
    // are undone even when no player object was found.
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetVolume(1);
}

// Drops the fraction instead of rounding, so a slider at 49.9 shows "49%" and returns 49, and the
// saved number matches the text. The slider is used unchecked: callers must make sure it exists.
int PausePanel::ShowSensitivity() {
    int n = int(std::trunc(sensitivitySlider->value()));
    if (sensitivityText) sensitivityText->text = std::to_string(n) + "%";
    return n;
}

void PausePanel::SetSensitivity() {
    if (!sensitivitySlider) return;
    Settings::SetInt("IntSensitivity", ShowSensitivity());
    Settings::Save();
}

// Flips the cached flag, not the stored text, so it relies on Start having loaded invertedY first.
void PausePanel::SetInvertVAxis() {
    invertedY = !invertedY;
    if (toggleYImage) toggleYImage->sprite = invertedY ? toggleActiveSprite : toggleDeactiveSprite;
    Settings::SetString("InvertVerticalAxis", invertedY ? "Yes" : "No");
    Settings::Save();
}

void PausePanel::SetInvertHAxis() {
    invertedX = !invertedX;
    if (toggleXImage) toggleXImage->sprite = invertedX ? toggleActiveSprite : toggleDeactiveSprite;
    Settings::SetString("InvertHorizontalAxis", invertedX ? "Yes" : "No");
    Settings::Save();
}

// The number is stored as given, while the radio images show "on" for 1 alone; the bound buttons
// pass just 1 and 0.
void PausePanel::SetSubtitles(int onOff) {
    ShowSubtitleChoice(onOff == 1);
    Settings::SetInt("UseSubtitles", onOff);
    Settings::Save();
}

// Asks the UI system which object this finger pressed, then checks whether that object sits under
// this panel. With no UI system or no pressed object the answer is false.
bool PausePanel::Holds(const engine::Touch& touch) const {
    const auto* ui = world().FindService<engine::ui::UiSystem>();
    engine::GameObject* on = ui ? ui->PressedOn(touch.fingerId) : nullptr;
    return on && on->transform().IsChildOf(&transform());
}

CABINDRILL_COMPONENT(PausePanel);
