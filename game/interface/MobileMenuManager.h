#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/interface/LevelTable.h"
#include "game/interface/MenuBackSceneManager.h"
#include "game/interface/MobileMenu.h"

class PlayEffect;

// The menu scene's controller (on its object "GUI"): the pages, the settings pages, the
// level carousel and the start of a level through the loading page.
class MobileMenuManager : public engine::Component {
public:
    static inline engine::Handle<MobileMenuManager> instance;

    engine::Handle<MobileMenu> currentMenu;
    engine::Handle<MobileMenu> mainMenu;
    engine::Handle<MobileMenu> loadingMenu;
    engine::Handle<MobileMenu> levelMenu;
    engine::Handle<MobileMenu> settingsMenu;

    engine::Handle<engine::ui::Slider> sensitivitySlider;
    engine::Handle<engine::ui::Text> sensitivityText;
    engine::Handle<engine::ui::Image> toggleXImage;
    engine::Handle<engine::ui::Image> toggleYImage;
    engine::SpritePtr toggleActiveSprite;
    engine::SpritePtr toggleDeactiveSprite;
    bool invertedX = false;
    bool invertedY = false;

    engine::SpritePtr radioActiveSprite;
    engine::SpritePtr radioDeactiveSprite;
    engine::Handle<engine::ui::Image> radioHighImage;
    engine::Handle<engine::ui::Image> radioLowImage;
    engine::Handle<engine::ui::Image> radioSubOffImage;
    engine::Handle<engine::ui::Image> radioSubOnImage;

    engine::Vector2 swipePrevPos;
    engine::Vector2 swipeStartPos;
    float swipeStartTime = 0;
    float swipeDist = 0;
    engine::Handle<engine::ui::RectTransform> levelPanel;
    int currentLevelCentered = 0;
    std::array<engine::Handle<engine::ui::Image>, LevelTable::NumOfLevels> levelPointImages;
    static constexpr float levelPanelWidth = 340;
    static constexpr int NumOfLevels = LevelTable::NumOfLevels;

    int touchedLevel = -1;
    int backToLevel = -1;
    bool levelStarting = false;
    bool canLoadScene = false;
    engine::Handle<PlayEffect> buttonSound;
    engine::Handle<MenuBackSceneManager> myMenuBackSceneManager;

    void ShowMenu(MobileMenu* menu);
    void SetSensitivity();
    void SetInvertVAxis();
    void SetInvertHAxis();
    void SetQualityLevel(int level);
    void SetSubtitles(int onOff);
    void GoToLevel(int level);
    void ContinueToScene() { canLoadScene = true; }
    void OpenMoreGames();
    void OpenSite();
    void OpenFacebook();
    void OpenTwitter();
    void OpenYouTube();
    // The knowledge test, offered on the main page since nothing else leads to it first.
    void OpenKnowledgeTest();

    // Opens the loading page dressed for a level: its marker, texts and map.
    void ShowLoadingPage(int level);

    // Card k is open to the player: the tutorial always, card 1 once the tutorial was
    // played, card k >= 2 once level k - 1 has a badge.
    static bool LevelUnlocked(int level);
    // The background load of the level being started (tests follow it).
    const std::shared_ptr<engine::AsyncOperation>& levelLoad() const { return levelLoad_; }

    template <class F>
    static void Reflect(F& f) {
        f("mainMenu", &MobileMenuManager::mainMenu);
        f("loadingMenu", &MobileMenuManager::loadingMenu);
        f("levelMenu", &MobileMenuManager::levelMenu);
        f("settingsMenu", &MobileMenuManager::settingsMenu);
        f("myMenuBackSceneManager", &MobileMenuManager::myMenuBackSceneManager);
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine FadeIn();
    engine::Routine LerpLevels(int finalX);
    engine::Routine StartTouchedLevel(int levelNumber);
    engine::Routine FadeAndLoad(int levelNumber);
    engine::Routine FadeAndLoadTest();

    void EndFinishedMissions();
    void BindControls();
    void BackKey();
    void HandleTouch();
    void UpdateLevelCards();
    void UpdateLevelPoints();
    void ShowGraphicsChoice(bool high);
    void ShowSubtitleChoice(bool on);
    void StartLevel(int level);
    engine::GameObject* PageChild(MobileMenu* page, const char* path) const;
    float StripX() const;
    void SetStripX(float x);

    std::shared_ptr<engine::AsyncOperation> levelLoad_;
};
