/*
 * Runs the menu scene: it shows one page at a time, stores the settings, drags the strip of level
 * cards and loads the chosen level. Awake first works out which card the player returns to and
 * binds the buttons, then Start opens the main page or the level strip. ShowMenu is the single way
 * between pages and looks up the controls of the page it opens. Once a level starts, levelStarting
 * stops Update from reading input, and a chain of coroutines fades, shows the loading page and
 * holds the loaded scene until canLoadScene is set.
 */
#include "game/interface/MobileMenuManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/effects/PlayEffect.h"
#include "game/interface/DunmereStarterMobile.h"
#include "game/interface/FadeInOut.h"
#include "game/interface/MissionHolders.h"
#include "game/interface/SettingsKeys.h"
#include "game/services/AdEventUtils.h"
#include "game/services/DBManager.h"
#include "game/services/DunmereLogger.h"
#include "game/services/SelfAdsManager.h"

using engine::Settings;

namespace {

// The strip's X with the last card centred. Card k is centred at -k * levelPanelWidth, so with
// nine cards of 340 units the end is -8 * 340 = -2720.
constexpr float kStripEnd = -(LevelTable::NumOfLevels - 1) * MobileMenuManager::levelPanelWidth;  // -2720
constexpr float kSwipeThreshold = 40;
constexpr float kSlowDragSeconds = 0.2f;
constexpr const char* kTestScene = "DM_Test";
constexpr int kQualityHigh = 7;
constexpr int kQualityLow = 8;

// Accepts null, so the card and page code can pass lookup results straight in when a scene lacks
// an object.
void SetActive(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// Gives an empty handle when the object or the component is absent, which is why users of these
// handles test them first. The path starts at the world's root, unlike PageChild's, which starts
// at a page.
template <class T>
engine::Handle<T> ComponentAt(const char* path) {
    engine::GameObject* go = engine::World::Current().Find(path);
    return engine::Handle<T>(go ? go->GetComponent<T>() : nullptr);
}

// Depth first, a parent before its children; the starting transform itself is not visited.
void ForEachDescendant(engine::Transform& t, const std::function<void(engine::GameObject&)>& fn) {
    for (engine::Transform* c : t.children()) {
        fn(c->gameObject());
        ForEachDescendant(*c, fn);
    }
}

void OpenSetting(const char* key) {
    // An address that is not configured reads as empty, and the button then does nothing.
    std::string url = Settings::GetString(key, "");
    if (!url.empty()) engine::Application::OpenUrl(url);
}

}  // namespace

// ---------------------------------------------------------------- entering the menu

void MobileMenuManager::Awake() {
    instance = this;
    // Runs in Awake because Start reads backToLevel to choose between the main page and the level
    // strip.
    EndFinishedMissions();
    toggleActiveSprite = engine::Texture::Load("Toggle_Active");
    toggleDeactiveSprite = engine::Texture::Load("Toggle_Deactive");
    radioActiveSprite = engine::Texture::Load("Radio_Active");
    radioDeactiveSprite = engine::Texture::Load("Radio_Deactive");
    touchedLevel = -1;
    levelStarting = false;
    BindControls();
}

void MobileMenuManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// The objects that outlived the level the player comes back from end here, and say
// which card to show.
void MobileMenuManager::EndFinishedMissions() {
    // -1 means the player does not come back from a level, and Start then opens the main page.
    backToLevel = -1;
    engine::GameObject* loggerObject = world().Find("Logger");
    // The editor's scenario is tested before the logger, because an editor mission leaves a logger
    // as well and its level number would pick the wrong card.
    if (engine::GameObject* editor = MissionHolders::Find(MissionHolders::EditorScenario)) {
        backToLevel = LevelTable::LevelEditor;
        world().Destroy(editor);
    } else if (loggerObject) {
        if (auto* logger = loggerObject->GetComponent<DunmereLogger>()) {
            int level = logger->levelNum;
            // A completed level from 0 to 6 leads to the next card, while a failed one or the
            // generated mission stays on its own: completing 2 gives 3, failing 2 gives 2, and 7
            // remains 7.
            backToLevel = level < LevelTable::GeneratedMission && logger->isCompleted ? level + 1 : level;
        }
    }
    // An editor mission's logger ends here too: every finished level's logger does.
    if (loggerObject) world().Destroy(loggerObject);
    // A generator editor that outlived its missions would otherwise keep handing its
    // scenario to every later generated mission.
    if (engine::GameObject* generatorEditor = MissionHolders::Find(MissionHolders::GeneratorEditor))
        world().Destroy(generatorEditor);
}

void MobileMenuManager::Start() {
    if (engine::GameObject* sound = world().Find("ButtonSound")) buttonSound = sound->GetComponent<PlayEffect>();
    if (!myMenuBackSceneManager)
        if (engine::GameObject* scene = world().Find("Scene"))
            myMenuBackSceneManager = scene->GetComponent<MenuBackSceneManager>();
    if (backToLevel < 0) {
        Settings::GetInt(SettingsKeys::GraphicsWarningShown, 0);
        ShowMenu(mainMenu.get());
    } else {
        if (MenuBackSceneManager* back = myMenuBackSceneManager.get()) back->Hide();
        // The centred card is set before ShowMenu, which draws the points from it. ShowMenu in
        // turn finds levelPanel, without which the slide started below would have nothing to move.
        // Coming back to card 3 slides the strip to -1020.
        currentLevelCentered = std::clamp(backToLevel, 0, NumOfLevels - 1);
        ShowMenu(levelMenu.get());
        UpdateLevelPoints();
        StartCoroutine(LerpLevels(int(-levelPanelWidth * float(currentLevelCentered))));
    }
    StartCoroutine(FadeIn());
    DBManager::sendData();
}

engine::Routine MobileMenuManager::FadeIn() {
    // FadeInOut starts black, so the menu stays dark for this half second and then brightens over
    // the fade's duration.
    co_await engine::WaitForSeconds(0.5f);
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(2.5f);
}

// The scene's buttons reach their handlers by name: "To" + a page opens that page,
// "BackButton" acts as the back key, and the settings controls sit at fixed paths.
void MobileMenuManager::BindControls() {
    // Binds a handler when the object carries a Button and passes over others, so a name match on
    // a plain label or panel does no harm.
    auto click = [this](engine::GameObject& go, std::function<void()> fn) {
        if (auto* b = go.GetComponent<engine::ui::Button>()) b->onClick.AddListener(*this, std::move(fn));
    };
    ForEachDescendant(transform(), [&](engine::GameObject& go) {
        const std::string& name = go.name();
        if (name.rfind("To", 0) == 0 && name.size() > 2) {
            std::string page = name.substr(2);
            click(go, [this, page] {
                // The page is looked up at the click, not at binding. A name without a direct
                // child of that name, or a child without a MobileMenu, leaves the current page
                // open.
                engine::Transform* t = transform().FindDirectChild(page);
                MobileMenu* menu = t ? t->gameObject().GetComponent<MobileMenu>() : nullptr;
                if (!menu) return;
                if (page == "Main")
                    if (MenuBackSceneManager* back = myMenuBackSceneManager.get()) back->Show();
                ShowMenu(menu);
            });
        } else if (name == "BackButton") {
            click(go, [this] { BackKey(); });
        } else if (name == "TouchToStartButton") {
            click(go, [this] { ContinueToScene(); });
        } else if (name == "AcceptTermsButton") {
            click(go, [this] {
                DunmereStarterMobile::AcceptTerms();
                ShowMenu(settingsMenu.get());
            });
        } else if (name == "KnowledgeTestButton") {
            click(go, [this] { OpenKnowledgeTest(); });
        } else if (name == "MoreGamesButton") {
            click(go, [this] { OpenMoreGames(); });
        } else if (name == "SiteButton") {
            click(go, [this] { OpenSite(); });
        } else if (name == "FacebookButton") {
            click(go, [this] { OpenFacebook(); });
        } else if (name == "TwitterButton") {
            click(go, [this] { OpenTwitter(); });
        } else if (name == "YouTubeButton") {
            click(go, [this] { OpenYouTube(); });
        }
    });
    // Paths here are relative to the manager's own transform, and a missing control is skipped
    // rather than treated as an error.
    auto at = [this](const char* path) -> engine::GameObject* {
        engine::Transform* t = transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    if (auto* g = at("Controls/Base/Toggle_X")) click(*g, [this] { SetInvertHAxis(); });
    if (auto* g = at("Controls/Base/Toggle_Y")) click(*g, [this] { SetInvertVAxis(); });
    if (auto* g = at("Graphics/Base/Toggle_High")) click(*g, [this] { SetQualityLevel(1); });
    if (auto* g = at("Graphics/Base/Toggle_Low")) click(*g, [this] { SetQualityLevel(0); });
    if (auto* g = at("Audio/Base/Toggle_Enabled")) click(*g, [this] { SetSubtitles(1); });
    if (auto* g = at("Audio/Base/Toggle_Disabled")) click(*g, [this] { SetSubtitles(0); });
    if (auto* g = at("Controls/Base/Slider"))
        if (auto* s = g->GetComponent<engine::ui::Slider>())
            s->onValueChanged.AddListener(*this, [this](float) { SetSensitivity(); });
    // Without the test scene in this build the button is hidden; OpenKnowledgeTest makes the same
    // check again before it loads.
    if (auto* g = at("Main/KnowledgeTestButton")) g->SetActive(engine::SceneManager::Exists(kTestScene));
}

// ---------------------------------------------------------------- pages

engine::GameObject* MobileMenuManager::PageChild(MobileMenu* page, const char* path) const {
    // A null page is accepted and gives null, so the loading code works without a loading page.
    engine::Transform* t = page ? page->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

void MobileMenuManager::ShowMenu(MobileMenu* menu) {
    // The old page closes before the new one opens. Reopening the current page therefore ends with
    // it open; the other order would leave it closed.
    if (MobileMenu* open = currentMenu.get()) {
        if (open->gameObject().name() == "QualityWarning") {
            // Leaving the warning page by whatever route marks it as shown.
            Settings::SetInt(SettingsKeys::GraphicsWarningShown, 1);
            Settings::Save();
        }
        open->SetIsOpen(false);
    }
    currentMenu = menu;
    // Null is allowed and leaves no page open; BackKey then sees an empty name.
    if (!menu) return;
    menu->SetIsOpen(true);
    const std::string& name = menu->gameObject().name();
    if (name == "Main") {
        if (SelfAdsManager* ads = SelfAdsManager::instance.get()) ads->ShowIfNeeded(menu);
    } else if (name == "Controls") {
        sensitivitySlider = ComponentAt<engine::ui::Slider>("GUI/Controls/Base/Slider");
        sensitivityText = ComponentAt<engine::ui::Text>("GUI/Controls/Base/Perc");
        int sensitivity = Settings::GetInt(SettingsKeys::IntSensitivity, -1);
        // -1 stands for a sensitivity that was not stored yet; it becomes 50 and is saved, so this
        // branch runs on the first visit.
        if (sensitivity == -1) {
            sensitivity = 50;
            Settings::SetInt(SettingsKeys::IntSensitivity, 50);
            Settings::Save();
            if (sensitivityText) sensitivityText->text = "50%";
        }
        if (sensitivitySlider) sensitivitySlider->SetValue(float(sensitivity));
        toggleXImage = ComponentAt<engine::ui::Image>("GUI/Controls/Base/Toggle_X");
        toggleYImage = ComponentAt<engine::ui::Image>("GUI/Controls/Base/Toggle_Y");
        // The axes are stored as "Yes" or "No"; a missing entry reads as empty and counts as not
        // inverted.
        invertedX = Settings::GetString(SettingsKeys::InvertHorizontalAxis, "") == "Yes";
        invertedY = Settings::GetString(SettingsKeys::InvertVerticalAxis, "") == "Yes";
        if (toggleXImage) toggleXImage->sprite = invertedX ? toggleActiveSprite : toggleDeactiveSprite;
        if (toggleYImage) toggleYImage->sprite = invertedY ? toggleActiveSprite : toggleDeactiveSprite;
    } else if (name == "Graphics") {
        radioHighImage = ComponentAt<engine::ui::Image>("GUI/Graphics/Base/Toggle_High");
        radioLowImage = ComponentAt<engine::ui::Image>("GUI/Graphics/Base/Toggle_Low");
        std::string quality = Settings::GetString(SettingsKeys::MobileQuality, "");
        if (quality == "Low") {
            ShowGraphicsChoice(false);
        } else if (quality == "High") {
            ShowGraphicsChoice(true);
        } else {
            // Reached while neither "Low" nor "High" is stored. Saving "High" at the end keeps
            // later visits from halving the resolution again.
            int width = Settings::GetInt(SettingsKeys::MobileMaxWidth, 0);
            int height = Settings::GetInt(SettingsKeys::MobileMaxHeight, 0);
            engine::Screen& screen = engine::Screen::Current();
            // Without a stored maximum the present screen size is the base: 2400 by 1080 becomes
            // 1200 by 540.
            if (width == 0 || height == 0) {
                width = screen.width;
                height = screen.height;
            }
            screen.SetResolution(width / 2, height / 2, true);
            engine::QualitySettings::Current().SetQualityLevel(kQualityHigh);
            ShowGraphicsChoice(true);
            Settings::SetString(SettingsKeys::MobileQuality, "High");
            Settings::Save();
        }
    } else if (name == "Audio") {
        radioSubOnImage = ComponentAt<engine::ui::Image>("GUI/Audio/Base/Toggle_Enabled");
        radioSubOffImage = ComponentAt<engine::ui::Image>("GUI/Audio/Base/Toggle_Disabled");
        int subtitles = Settings::GetInt(SettingsKeys::UseSubtitles, -1);
        // Any value but 0 or 1 counts as not chosen. Subtitles then start off on an English device
        // and on for other languages, and the choice is saved.
        if (subtitles != 0 && subtitles != 1) {
            subtitles = engine::Device::Info().systemLanguage == "English" ? 0 : 1;
            Settings::SetInt(SettingsKeys::UseSubtitles, subtitles);
            Settings::Save();
        }
        ShowSubtitleChoice(subtitles == 1);
    } else if (name == "Levels") {
        if (SelfAdsManager* ads = SelfAdsManager::instance.get()) ads->ShowIfNeeded(menu);
        // The order matters: UpdateLevelCards looks for the cards under levelPanel, and
        // UpdateLevelPoints paints through the image handles filled in the loop between them.
        levelPanel = ComponentAt<engine::ui::RectTransform>("GUI/Levels/LevelPanel");
        UpdateLevelCards();
        for (int k = 0; k < NumOfLevels; ++k)
            levelPointImages[std::size_t(k)] =
                ComponentAt<engine::ui::Image>(("GUI/Levels/PointsPanel/Point" + std::to_string(k)).c_str());
        UpdateLevelPoints();
    }
}

void MobileMenuManager::ShowGraphicsChoice(bool high) {
    if (radioHighImage) radioHighImage->sprite = high ? radioActiveSprite : radioDeactiveSprite;
    if (radioLowImage) radioLowImage->sprite = high ? radioDeactiveSprite : radioActiveSprite;
}

void MobileMenuManager::ShowSubtitleChoice(bool on) {
    if (radioSubOnImage) radioSubOnImage->sprite = on ? radioActiveSprite : radioDeactiveSprite;
    if (radioSubOffImage) radioSubOffImage->sprite = on ? radioDeactiveSprite : radioActiveSprite;
}

// ---------------------------------------------------------------- settings

void MobileMenuManager::SetSensitivity() {
    // The slider handle is filled when the Controls page opens; until then there is no value to
    // read and the stored one stays untouched.
    if (!sensitivitySlider) return;
    // The fraction is cut off, not rounded: 49.9 is stored and shown as 49.
    int v = int(sensitivitySlider->value());
    if (sensitivityText) sensitivityText->text = std::to_string(v) + "%";
    Settings::SetInt(SettingsKeys::IntSensitivity, v);
    Settings::Save();
}

void MobileMenuManager::SetInvertVAxis() {
    invertedY = !invertedY;
    if (toggleYImage) toggleYImage->sprite = invertedY ? toggleActiveSprite : toggleDeactiveSprite;
    Settings::SetString(SettingsKeys::InvertVerticalAxis, invertedY ? "Yes" : "No");
    Settings::Save();
}

void MobileMenuManager::SetInvertHAxis() {
    invertedX = !invertedX;
    if (toggleXImage) toggleXImage->sprite = invertedX ? toggleActiveSprite : toggleDeactiveSprite;
    Settings::SetString(SettingsKeys::InvertHorizontalAxis, invertedX ? "Yes" : "No");
    Settings::Save();
}

// Any level other than 0 means high. The radio pictures, the engine's quality and the stored word
// are changed together, so the page shows the same choice when it is opened again.
void MobileMenuManager::SetQualityLevel(int level) {
    ShowGraphicsChoice(level != 0);
    engine::QualitySettings::Current().SetQualityLevel(level != 0 ? kQualityHigh : kQualityLow);
    Settings::SetString(SettingsKeys::MobileQuality, level != 0 ? "High" : "Low");
    Settings::Save();
}

void MobileMenuManager::SetSubtitles(int onOff) {
    ShowSubtitleChoice(onOff != 0);
    Settings::SetInt(SettingsKeys::UseSubtitles, onOff);
    Settings::Save();
}

void MobileMenuManager::OpenMoreGames() { OpenSetting(SettingsKeys::MoreGamesUrl); }
void MobileMenuManager::OpenSite() { OpenSetting(SettingsKeys::SiteUrl); }
void MobileMenuManager::OpenFacebook() { OpenSetting(SettingsKeys::FacebookUrl); }
void MobileMenuManager::OpenTwitter() { OpenSetting(SettingsKeys::TwitterUrl); }
void MobileMenuManager::OpenYouTube() { OpenSetting(SettingsKeys::YouTubeUrl); }

// ---------------------------------------------------------------- level cards

bool MobileMenuManager::LevelUnlocked(int level) {
    // Unlocking is a chain: the tutorial is open from the start, level 1 needs the tutorial
    // played, and a later level needs a stored badge for the one before it. Level 3 opens once
    // level 2's badge is not empty.
    if (level <= 0) return true;
    if (level == 1) return Settings::GetInt(SettingsKeys::TutorialPlayed, 0) != 0;
    return !Settings::GetString(BestScoreWingsKey(level - 1), "").empty();
}

void MobileMenuManager::UpdateLevelCards() {
    engine::Transform* strip = levelPanel ? &levelPanel->transform() : nullptr;
    if (!strip) return;
    // Loaded once ahead of the loop, since the cards with a result search the same set for their
    // medal.
    const auto medals = engine::Texture::LoadAll("Medals");
    for (int k = 0; k < NumOfLevels; ++k) {
        engine::Transform* base = strip->Find("Level_0" + std::to_string(k) + "/Base");
        if (!base) continue;
        auto child = [&](const char* path) -> engine::GameObject* {
            engine::Transform* t = base->Find(path);
            return t ? &t->gameObject() : nullptr;
        };
        // A level this build lacks is shown as such, whatever the player has unlocked.
        bool available = LevelTable::Available(k);
        SetActive(child("Unavailable"), !available);
        // An unavailable level counts as not unlocked too, so its card shows both the Unavailable
        // and the Locked part.
        bool unlocked = available && LevelUnlocked(k);
        SetActive(child("Locked"), !unlocked);
        SetActive(child("Unlocked"), unlocked);
        // The tutorial's card has no result to show, and a locked card hides its whole Unlocked
        // part, so neither needs the rest.
        if (!unlocked || k == 0) continue;
        std::string badge = Settings::GetString(BestScoreWingsKey(k), "");
        int best = Settings::GetInt(BestTimeScoreKey(k), 0);
        // Levels 1 to 6 can show a result, and do so once a badge is stored. The two description
        // labels and the four result objects swap places on this flag.
        bool result = k <= 6 && !badge.empty();
        SetActive(child("Unlocked/Label_Description1"), !result);
        SetActive(child("Unlocked/Label_Description2"), !result);
        for (const char* path : {"Unlocked/Label_BestScore", "Unlocked/Label_Trophy", "Unlocked/Label_Score",
                                 "Unlocked/Badge"})
            SetActive(child(path), result);
        if (!result) continue;
        if (engine::GameObject* b = child("Unlocked/Badge"))
            if (auto* image = b->GetComponent<engine::ui::Image>()) {
                // Cleared first, so a badge with no matching medal picture leaves the image
                // without a sprite instead of showing an earlier one.
                image->sprite = nullptr;
                for (const auto& m : medals)
                    if (m->name() == badge + "Medal") image->sprite = m;
            }
        if (engine::GameObject* s = child("Unlocked/Label_Score"))
            if (auto* text = s->GetComponent<engine::ui::Text>()) text->text = LevelTable::MinutesSeconds(best);
    }
}

void MobileMenuManager::UpdateLevelPoints() {
    for (int k = 0; k < NumOfLevels; ++k)
        if (engine::ui::Image* dot = levelPointImages[std::size_t(k)].get())
            dot->sprite = k == currentLevelCentered ? radioActiveSprite : radioDeactiveSprite;
}

// ---------------------------------------------------------------- carousel

float MobileMenuManager::StripX() const { return levelPanel ? levelPanel->anchoredPosition.x : 0.0f; }

void MobileMenuManager::SetStripX(float x) {
    if (levelPanel) levelPanel->anchoredPosition.x = x;
}

engine::Routine MobileMenuManager::LerpLevels(int finalX) {
    for (float t = 0; t < 0.5f;) {
        t += engine::Time::deltaTime();
        // Each step starts from the present X, not from the starting one, so the strip moves fast
        // and then settles. From 1000 units away with 0.1 s frames, the first step covers 200 and
        // the second 0.4 of the remaining 800, which is 320. The loop ends after a step whose
        // factor has reached 1, so the strip lands exactly on finalX.
        SetStripX(engine::Mathf::Lerp(StripX(), float(finalX), std::min(1.0f, 2 * t)));
        co_await engine::NextFrame();
    }
}

void MobileMenuManager::GoToLevel(int level) {
    // Callers may pass a number beyond either end; the clamp keeps the points and the strip's
    // target on a real card.
    currentLevelCentered = std::clamp(level, 0, NumOfLevels - 1);
    UpdateLevelPoints();
    StartCoroutine(LerpLevels(int(-levelPanelWidth * float(currentLevelCentered))));
}

void MobileMenuManager::Update() {
    // From the start of a level on, neither the back key nor a touch on the strip is handled here,
    // so the player cannot leave the page or start a second level during the load.
    if (levelStarting) return;
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
        BackKey();
        if (levelStarting) return;
    }
    HandleTouch();
}

void MobileMenuManager::HandleTouch() {
    MobileMenu* open = currentMenu.get();
    // Dragging belongs to the Levels page alone, and it follows the first touch; further fingers
    // are ignored.
    if (!open || open->gameObject().name() != "Levels" || engine::Input::touchCount() == 0) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    // The strip moves in the canvas's units; the gesture's thresholds are the same units.
    const engine::ui::Canvas* canvas = engine::ui::Canvas::RootOf(gameObject());
    // Dividing by the canvas scale makes the gesture independent of the screen's density: at scale
    // 2, a finger travel of 100 pixels counts as 50 units and passes the threshold of 40.
    const engine::Vector2 p = touch.position * (1.0f / (canvas ? canvas->scale() : 1.0f));
    switch (touch.phase) {
        case engine::TouchPhase::Began:
            swipeStartPos = swipePrevPos = p;
            swipeStartTime = engine::Time::time();
            swipeDist = 0;
            break;
        case engine::TouchPhase::Moved: {
            float dx = p.x - swipePrevPos.x;
            float x = StripX();
            // The test looks at the position before the step, so one large step can overshoot: at
            // X -5 a move of 30 gives 25. The slide after release brings the strip back.
            if ((dx > 0 && x < 0) || (dx < 0 && x > kStripEnd)) SetStripX(x + dx);
            swipePrevPos = p;
            swipeDist = p.x - swipeStartPos.x;
            break;
        }
        case engine::TouchPhase::Ended: {
            float d = swipeDist = p.x - swipeStartPos.x;
            // Travel of 40 units or less in either direction is a tap, and starts the level in
            // touchedLevel if there is one. A longer move is a swipe and resets touchedLevel to
            // -1, so that its release starts nothing.
            if (d < -kSwipeThreshold || d > kSwipeThreshold) {
                touchedLevel = -1;
                int c = currentLevelCentered;
                // A slow drag settles on the card nearest to where the strip was left: X -900
                // gives 900 / 340 = 2.65, so card 3. A quick flick ignores the strip's position
                // and counts cards from the travel instead.
                if (engine::Time::time() - swipeStartTime > kSlowDragSeconds) {
                    // One drag step may pass the strip's end: the centred card stays a card.
                    c = int(std::nearbyint(-StripX() / levelPanelWidth));
                } else if (d < 0) {
                    // One card for the flick itself and one more for each further 120 units, up to
                    // four: from card 2, a travel of -130 passes 0 and -120 but not -240, and ends
                    // on card 4. The test on c stops at the last card.
                    for (float limit : {0.0f, -120.0f, -240.0f, -360.0f})
                        if (d < limit && c <= NumOfLevels - 2) ++c;
                        else break;
                } else {
                    // The mirror of the loop above towards card 0: a travel of 150 goes back two
                    // cards, or one if c is 1.
                    for (float limit : {0.0f, 120.0f, 240.0f, 360.0f})
                        if (d > limit && c >= 1) --c;
                        else break;
                }
                GoToLevel(c);
            } else if (touchedLevel >= 0) {
                StartLevel(touchedLevel);
            }
            break;
        }
        default: break;
    }
}

void MobileMenuManager::StartLevel(int level) {
    // A locked or missing card is shown as such; a tap on it starts nothing.
    if (!LevelUnlocked(level) || !LevelTable::Available(level)) return;
    // Set before the coroutine starts, because the waits that follow span many frames in which
    // Update would otherwise still take touches.
    levelStarting = true;
    if (PlayEffect* s = buttonSound.get()) s->Play();
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(0.5f);
    StartCoroutine(StartTouchedLevel(level));
}

// The open page's name decides. Loading has an empty branch of its own because on-screen back
// buttons come here without Update's levelStarting check, and it would otherwise fall through to
// Quit. Main, no open page and names not listed do end the program.
void MobileMenuManager::BackKey() {
    MobileMenu* open = currentMenu.get();
    const std::string name = open ? open->gameObject().name() : std::string();
    if (name == "Settings" || name == "Levels") {
        if (MenuBackSceneManager* back = myMenuBackSceneManager.get()) back->Show();
        ShowMenu(mainMenu.get());
    } else if (name == "About" || name == "Audio" || name == "Controls" || name == "Graphics" ||
               name == "QualityWarning" || name == "Terms") {
        ShowMenu(settingsMenu.get());
    } else if (name == "Loading") {
    } else if (name == "AdsPanel") {
        // Back from the teaser's panel is its own back button, not the end of the program.
        if (SelfAdsManager* ads = SelfAdsManager::instance.get()) ads->AdsBack();
    } else {
        engine::Application::Quit();
    }
}

// ---------------------------------------------------------------- starting a level

engine::Routine MobileMenuManager::StartTouchedLevel(int levelNumber) {
    // These 0.2 seconds and the 0.3 at the start of FadeAndLoad add up to the 0.5 second fade
    // started by StartLevel, so the page changes once the screen is dark.
    co_await engine::WaitForSeconds(0.2f);
    StartCoroutine(FadeAndLoad(levelNumber));
    engine::Debug::Log("加载");
}

void MobileMenuManager::ShowLoadingPage(int n) {
    const MenuLevel& level = LevelTable::Level(n);
    MobileMenu* page = loadingMenu.get();
    ShowMenu(page);
    // The map has markers for levels 0 to 6, so the generated mission, number 7, hides them all.
    for (int k = 0; k <= 6; ++k) SetActive(PageChild(page, ("Base/Here" + std::to_string(k)).c_str()), k == n);
    auto setText = [&](const char* path, const char* text) {
        if (engine::GameObject* go = PageChild(page, path))
            if (auto* t = go->GetComponent<engine::ui::Text>()) t->text = text;
    };
    setText("PlaneText", level.planeText);
    setText("Base/LevelDescriptionText", level.description);
    // The std::string makes this a comparison of text; two plain char pointers would compare
    // addresses. One map stays visible for a known path.
    for (const char* map : {"Base/MapImage320", "Base/MapImage777", "Base/MapImage145"})
        SetActive(PageChild(page, map), std::string(map) == level.map);
}

engine::Routine MobileMenuManager::FadeAndLoad(int n) {
    co_await engine::WaitForSeconds(0.3f);
    // The reference stays valid across the waits below because the row lives in a constant table
    // for the whole run.
    const MenuLevel& level = LevelTable::Level(n);
    // The editor loads straight out of the dark screen, with no loading page, generator or touch
    // to wait for; its activation is not held back.
    if (n == LevelTable::LevelEditor) {
        levelLoad_ = world().scenes().LoadSceneAsync(level.scene);
        co_return;
    }
    MobileMenu* page = loadingMenu.get();
    ShowLoadingPage(n);
    // The generator is created before the load and marked to survive it, so it is still there when
    // the mission's scene replaces the menu.
    if (n == LevelTable::GeneratedMission)
        if (engine::GameObject* generator = engine::Resources::Instantiate(LevelTable::GeneratorTemplate))
            world().DontDestroyOnLoad(generator);

    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeIn(0.5f);
    levelLoad_ = world().scenes().LoadSceneAsync(level.scene);
    // The local copy shares ownership, so the operation stays alive through the waits even if
    // levelLoad_ is assigned anew.
    std::shared_ptr<engine::AsyncOperation> load = levelLoad_;
    // Holds the switch to the new scene until the loop below releases it. The wait that follows
    // ends at progress 0.9, when the load is done or when it failed.
    if (load) load->allowSceneActivation = false;
    while (load && !load->isDone && load->progress < 0.9f && !load->failed) co_await engine::NextFrame();

    canLoadScene = false;  // a touch before the level was ready is forgotten
    SetActive(PageChild(page, "LoadingText"), false);
    engine::GameObject* startButton = PageChild(page, "TouchToStartButton");
    // Each pass shows or hides the start button and sleeps half a second, which makes it blink.
    // canLoadScene is read once per pass, so the answer to it can lag by up to that half second.
    for (;;) {
        if (canLoadScene) {
            if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(0.3f);
            // As long as the fade just started, so the scene is activated behind a dark screen.
            co_await engine::WaitForSeconds(0.3f);
            if (load) load->allowSceneActivation = true;
            AdEventUtils::BaoXiang();
            co_return;
        }
        if (startButton) startButton->SetActive(!startButton->activeSelf());
        co_await engine::WaitForSeconds(0.5f);
    }
}

void MobileMenuManager::OpenKnowledgeTest() {
    // levelStarting guards against a second click during the fade and against opening the test
    // while a level is loading.
    if (levelStarting || !engine::SceneManager::Exists(kTestScene)) return;
    levelStarting = true;
    if (PlayEffect* s = buttonSound.get()) s->Play();
    StartCoroutine(FadeAndLoadTest());
}

engine::Routine MobileMenuManager::FadeAndLoadTest() {
    if (FadeInOut* fade = FadeInOut::instance.get()) fade->FadeOut(0.5f);
    // Matches the fade's length: the load that follows replaces the menu when the screen is
    // already black.
    co_await engine::WaitForSeconds(0.5f);
    world().scenes().LoadScene(kTestScene);
}

CABINDRILL_COMPONENT(MobileMenuManager);
