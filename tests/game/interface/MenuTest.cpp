#include <gtest/gtest.h>

#include <string>

#include "engine/core/Settings.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/generator/BrimlowRandom.h"
#include "game/generator/BrimlowUI.h"
#include "game/interface/MobileMenuManager.h"
#include "game/services/DunmereLogger.h"
#include "tests/game/interface/ShellTestSupport.h"

using namespace engine;

namespace {

class MenuTest : public ShellTest {
protected:
    // Looked up on every call, because each load of the menu scene brings a new manager. It
    // dereferences the instance, so the menu scene has to be loaded first.
    MobileMenuManager& Menu() { return *MobileMenuManager::instance.get(); }
    std::string OpenPage() {
        MobileMenu* m = Menu().currentMenu.get();
        return m ? m->gameObject().name() : "";
    }
    MobileMenu* Page(const std::string& name) {
        Transform* t = Menu().transform().FindDirectChild(name);
        return t ? t->gameObject().GetComponent<MobileMenu>() : nullptr;
    }
    // Only one digit is appended after the zero, which fits the cards 0 to 8.
    std::string Card(int k) { return "GUI/Levels/LevelPanel/Level_0" + std::to_string(k) + "/Base"; }
    // Opens the level page and waits until the strip has settled on the card.
    void LevelsOn(int card) {
        Menu().ShowMenu(Menu().levelMenu.get());
        Menu().GoToLevel(card);
        // Gestures start from where a card lies on screen, so the strip must have come to rest
        // first.
        Seconds(0.6f);
    }
    // A quick gesture of dx pixels starting on the centred card.
    void Flick(float dx) {
        // The gesture is a press, one move to half the distance and a release at the full
        // distance, which is short enough to be taken as a flick and not as a drag.
        Vector2 p = Centre(Card(Menu().currentLevelCentered));
        Press(p);
        MoveTo({p.x + dx / 2, p.y});
        Release({p.x + dx, p.y});
    }
    std::string SpriteOf(const std::string& path) {
        GameObject* go = world.Find(path);
        auto* image = go ? go->GetComponent<ui::Image>() : nullptr;
        // A missing object or image gives an empty name, so a wrong path fails the comparison
        // instead of crashing.
        return image ? image->spriteName() : "";
    }
};

TEST_F(MenuTest, AFreshInstallationStartsOnTheMainPageWithOnlyTheTutorialOpen) {
    // The tutorial is the one level scene provided, which is why card 0 is available and card 1 is
    // not.
    StandInLevel("DM00_Tutorial_A320");
    StartGame();
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile");
    // The fallback of -1 tells a stored 50 from a value that was never written.
    EXPECT_EQ(Settings::GetInt("IntSensitivity", -1), 50);
    EXPECT_EQ(Settings::GetString("InvertVerticalAxis"), "No");
    EXPECT_EQ(Settings::GetString("InvertHorizontalAxis"), "No");
    EXPECT_TRUE(world.Find("DBManager(Clone)"));
    EXPECT_EQ(OpenPage(), "Main");
    // No logger survived from a level, so there is no card to return to and the menu opens on
    // Main.
    EXPECT_EQ(Menu().backToLevel, -1);

    Menu().ShowMenu(Menu().levelMenu.get());
    EXPECT_TRUE(Shown(Card(0) + "/Unlocked"));
    // Locked and Unavailable are separate marks: the first follows progress, the second follows
    // whether the level's scene exists.
    for (int k = 1; k < 9; ++k) EXPECT_TRUE(Shown(Card(k) + "/Locked")) << "card " << k;
    EXPECT_FALSE(Shown(Card(0) + "/Unavailable"));
    EXPECT_TRUE(Shown(Card(1) + "/Unavailable")) << "this build has no level 1 scene";
    EXPECT_EQ(SpriteOf("GUI/Levels/PointsPanel/Point0"), "Radio_Active");
    EXPECT_EQ(SpriteOf("GUI/Levels/PointsPanel/Point1"), "Radio_Deactive");
}

TEST_F(MenuTest, TheFirstOpeningOfEachSettingsPageStoresItsDefault) {
    StartGame();
    // A known windowed size makes the effect of the default visible: opening the page halves 1280
    // x 720 to 640 x 360 and switches to full screen.
    Screen::Current().SetResolution(1280, 720, false);
    Menu().ShowMenu(Page("Graphics"));
    EXPECT_EQ(Settings::GetString("MobileQuality"), "High");
    EXPECT_EQ(QualitySettings::Current().GetQualityLevel(), 7);
    EXPECT_EQ(Screen::Current().width, 640);
    EXPECT_EQ(Screen::Current().height, 360);
    EXPECT_TRUE(Screen::Current().fullScreen);
    EXPECT_EQ(SpriteOf("GUI/Graphics/Base/Toggle_High"), "Radio_Active");
    // The argument is the menu's own choice and not the engine's level: 0 means Low, which sets
    // quality level 8, while High is 7.
    Menu().SetQualityLevel(0);
    EXPECT_EQ(Settings::GetString("MobileQuality"), "Low");
    EXPECT_EQ(QualitySettings::Current().GetQualityLevel(), 8);
    EXPECT_EQ(SpriteOf("GUI/Graphics/Base/Toggle_Low"), "Radio_Active");

    Menu().ShowMenu(Page("Audio"));
    int subtitles = Settings::GetInt("UseSubtitles", -1);
    // The default depends on the device language: subtitles start off for English and on for other
    // languages.
    EXPECT_EQ(subtitles, Device::Info().systemLanguage == "English" ? 0 : 1);
    Menu().SetSubtitles(0);
    EXPECT_EQ(Settings::GetInt("UseSubtitles"), 0);
    EXPECT_EQ(SpriteOf("GUI/Audio/Base/Toggle_Disabled"), "Radio_Active");

    Menu().ShowMenu(Page("Controls"));
    auto* slider = world.Find("GUI/Controls/Base/Slider")->GetComponent<ui::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 50);
    // Setting the slider's value also runs its change handler, which stores the number and
    // rewrites the percentage label.
    slider->SetValue(73);
    EXPECT_EQ(Settings::GetInt("IntSensitivity"), 73);
    EXPECT_EQ(world.Find("GUI/Controls/Base/Perc")->GetComponent<ui::Text>()->text, "73%");
    Menu().SetInvertVAxis();
    EXPECT_EQ(Settings::GetString("InvertVerticalAxis"), "Yes");
    EXPECT_EQ(SpriteOf("GUI/Controls/Base/Toggle_Y"), "Toggle_Active");
    // The same call toggles, so a second one restores No.
    Menu().SetInvertVAxis();
    EXPECT_EQ(Settings::GetString("InvertVerticalAxis"), "No");

    // Leaving the quality notice remembers that it was seen.
    Menu().ShowMenu(Page("QualityWarning"));
    // Opening the notice must not count as having seen it; the flag is written on leaving.
    EXPECT_EQ(Settings::GetInt("GraphicsWarningShown", 0), 0);
    Back();
    EXPECT_EQ(OpenPage(), "Settings");
    EXPECT_EQ(Settings::GetInt("GraphicsWarningShown", 0), 1);
}

TEST_F(MenuTest, TheBackKeyFollowsThePageTable) {
    StartGame();
    struct Case {
        const char* page;
        const char* after;
    };
    // Loading maps to itself, since the back key must not leave a running load.
    for (Case c : {Case{"Levels", "Main"}, {"Settings", "Main"}, {"About", "Settings"}, {"Audio", "Settings"},
                   {"Controls", "Settings"}, {"Graphics", "Settings"}, {"Terms", "Settings"},
                   {"Loading", "Loading"}}) {
        Menu().ShowMenu(Page(c.page));
        Back();
        EXPECT_EQ(OpenPage(), c.after) << c.page;
    }
    // Checked before the final press, so that none of the presses in the loop can be what
    // requested the quit.
    EXPECT_FALSE(Application::QuitRequested());
    Menu().ShowMenu(Menu().mainMenu.get());
    Back();
    EXPECT_TRUE(Application::QuitRequested()) << "the back key on the main page quits";
}

// The card shown on return follows the level played, which the menu's creation reads
// from the surviving logger and then ends.
TEST_F(MenuTest, ComingBackFromALevelCentresTheCardAfterIt) {
    struct Case {
        int level;
        bool completed;
        int card;
    };
    // A completed level moves on by one card, with 7 as the limit: 0 gives 1 and 6 gives 7, but 7
    // stays at 7. An uncompleted level returns to its own card, as 3 does.
    for (Case c : {Case{0, true, 1}, {6, true, 7}, {7, true, 7}, {7, false, 7}, {3, false, 3}}) {
        Settings::SetInt("TutorialPlayed", 1);
        GameObject* go = world.CreateGameObject("Logger");
        auto* logger = go->AddComponent<DunmereLogger>();
        // The logger must survive the load below, because the new menu reads the level from it.
        world.DontDestroyOnLoad(go);
        logger->levelNum = c.level;
        logger->isCompleted = c.completed;
        world.scenes().LoadScene("DM_Menu_Mobile");
        Seconds(0.8f);
        EXPECT_EQ(Menu().backToLevel, c.card) << c.level;
        EXPECT_EQ(OpenPage(), "Levels");
        EXPECT_EQ(Menu().currentLevelCentered, c.card);
        // Cards lie 340 units apart and the strip moves left, so card 7 rests at -2380.
        EXPECT_FLOAT_EQ(Menu().levelPanel->anchoredPosition.x, -340.0f * float(c.card));
        EXPECT_EQ(SpriteOf("GUI/Levels/PointsPanel/Point" + std::to_string(c.card)), "Radio_Active");
        EXPECT_FALSE(world.Find("Logger")) << "the finished level's logger ends with the menu's creation";
        EXPECT_FALSE(world.Find("Scene/PlaneComplete")) << "the background aircraft is hidden";
    }
}

TEST_F(MenuTest, CardsShowTheirLockMedalAndBestTime) {
    for (const char* scene : {"DM00_Tutorial_A320", "DM01_Overrun_777", "DM02_UnplannedDitching_A320"})
        StandInLevel(scene);
    Settings::SetInt("TutorialPlayed", 1);
    // A badge on one level unlocks the card after it. Level 1's silver opens card 2, and card 3
    // stays locked because level 2 has no badge. The gold of level 7 would open card 8 in the same
    // way, but its scene is absent.
    Settings::SetString("LV1BestScoreWings", "Silver");
    Settings::SetInt("LV1BestTimeScore", 125);
    Settings::SetString("LV7BestScoreWings", "Gold");
    StartGame();
    Menu().ShowMenu(Menu().levelMenu.get());
    EXPECT_TRUE(Shown(Card(1) + "/Unlocked"));
    EXPECT_EQ(SpriteOf(Card(1) + "/Unlocked/Badge"), "SilverMedal");
    // 125 seconds are two minutes and five seconds, with the seconds padded to two digits.
    EXPECT_EQ(world.Find(Card(1) + "/Unlocked/Label_Score")->GetComponent<ui::Text>()->text, "2m 05s");
    // Once a level has a result, its badge and time take the place of the description.
    EXPECT_FALSE(Shown(Card(1) + "/Unlocked/Label_Description1"));
    EXPECT_TRUE(Shown(Card(2) + "/Unlocked")) << "a badge of level 1 opens card 2";
    EXPECT_TRUE(Shown(Card(2) + "/Unlocked/Label_Description1")) << "no result of its own yet";
    EXPECT_FALSE(Shown(Card(2) + "/Unlocked/Badge"));
    EXPECT_TRUE(Shown(Card(3) + "/Locked"));
    EXPECT_TRUE(Shown(Card(8) + "/Locked")) << "the level editor is not in this build";
    EXPECT_TRUE(Shown(Card(8) + "/Unavailable"));
}

// Flicks move by one card per 120 pixels, up to four, never past the ends; a slow drag
// centres the card nearest to where the strip was left.
TEST_F(MenuTest, FlicksAndDragsChooseTheCentredCard) {
    StartGame();
    struct Case {
        int from;
        float dx;
        int to;
    };
    // The card count is rounded up: 41 pixels move one card, 130 move two and 250 move three. 400
    // pixels give four, which from card 3 would pass the start and stops at 0; -130 from card 7
    // would reach 9 and stops at 8.
    for (Case c : {Case{6, -130, 8}, {7, -130, 8}, {8, -130, 8}, {3, 400, 0}, {2, 400, 0}, {4, -41, 5},
                   {4, 250, 1}}) {
        LevelsOn(c.from);
        Flick(c.dx);
        Seconds(0.6f);
        EXPECT_EQ(Menu().currentLevelCentered, c.to) << c.from << " by " << c.dx;
        EXPECT_FLOAT_EQ(Menu().levelPanel->anchoredPosition.x, -340.0f * float(c.to));
        EXPECT_EQ(Menu().touchedLevel, -1) << "a swipe is no tap";
    }

    LevelsOn(0);
    Vector2 p = Centre(Card(0));
    Press(p);
    // Fifteen small steps make this a slow drag. Taken as a flick, 510 pixels would move the full
    // four cards instead of landing on card 2.
    for (int i = 1; i <= 15; ++i) MoveTo({p.x - 34.0f * float(i), p.y});
    Release({p.x - 510, p.y});
    Seconds(0.6f);
    EXPECT_EQ(Menu().currentLevelCentered, 2) << "-510 is card 1.5, which rounds to the even card";

    // One drag step may run past the last card: the centred card is still the last one.
    LevelsOn(7);
    p = Centre(Card(7));
    Press(p);
    // Twelve moves of at most one pixel make the gesture too slow for a flick before the big step.
    // That step takes the strip from -2380 to -3080, beyond card 8, and it must settle back at 8 x
    // -340 = -2720.
    for (int i = 0; i < 12; ++i) MoveTo({p.x - 1.0f * float(i), p.y});
    MoveTo({p.x - 700, p.y});
    Release({p.x - 700, p.y});
    Seconds(0.6f);
    EXPECT_EQ(Menu().currentLevelCentered, 8);
    EXPECT_FLOAT_EQ(Menu().levelPanel->anchoredPosition.x, -2720.0f);
}

TEST_F(MenuTest, ATapStartsAnOpenLevelThroughTheHeldLoad) {
    StandInLevel("DM00_Tutorial_A320");
    // Level 1's scene exists here, so the lock alone is what stops the tap on card 1.
    StandInLevel("DM01_Overrun_777");
    StartGame();
    LevelsOn(1);
    Vector2 p = Centre(Card(1));
    Tap(p);
    Seconds(1);
    EXPECT_FALSE(Menu().levelStarting) << "card 1 is locked: the tap starts nothing";
    EXPECT_EQ(OpenPage(), "Levels");

    LevelsOn(0);
    p = Centre(Card(0));
    Press(p);
    // 40 pixels is the largest movement still taken as a tap; the flick cases show 41 moving a
    // card.
    MoveTo({p.x - 40, p.y});
    Release({p.x - 40, p.y});
    EXPECT_TRUE(Menu().levelStarting) << "40 pixels is still a tap";
    // A back press and a second tap while the level is starting must neither cancel the start nor
    // begin another one.
    Back();
    Tap(p);
    // The wait is bounded at 40 frames, so a start that does not happen fails the assertion below
    // instead of hanging.
    for (int i = 0; i < 40 && OpenPage() != "Loading"; ++i) Frame();
    ASSERT_EQ(OpenPage(), "Loading");
    EXPECT_EQ(world.Find("GUI/Loading/PlaneText")->GetComponent<ui::Text>()->text, "客机 A320");
    EXPECT_EQ(world.Find("GUI/Loading/Base/LevelDescriptionText")->GetComponent<ui::Text>()->text, "登机中...");
    EXPECT_TRUE(Shown("GUI/Loading/Base/MapImage320"));
    EXPECT_FALSE(Shown("GUI/Loading/Base/MapImage777"));
    EXPECT_TRUE(Shown("GUI/Loading/Base/Here0"));
    EXPECT_FALSE(Shown("GUI/Loading/Base/Here1"));
    Menu().ContinueToScene();  // too early: the level is not loaded yet
    // The early ContinueToScene must not be remembered: even after two more seconds the menu is
    // still active and no advert has been requested.
    Seconds(2);
    EXPECT_EQ(ActiveScene(), "DM_Menu_Mobile");
    EXPECT_EQ(publisher->log().Count("ShowTreasureChestAd"), 0u);
    Back();
    EXPECT_EQ(OpenPage(), "Loading") << "nothing leaves the loading page but the start button";

    Menu().ContinueToScene();
    Seconds(0.9f);  // seen within the button's half-second blink, then 0.3 s of fade
    EXPECT_EQ(ActiveScene(), "DM00_Tutorial_A320");
    EXPECT_TRUE(world.Find("StandIn"));
    // The advert belongs to the accepted press, so it is requested once, although ContinueToScene
    // was called twice.
    EXPECT_EQ(publisher->log().Count("ShowTreasureChestAd"), 1u);
    EXPECT_EQ(world.scenes().loadRequests().back(), "DM00_Tutorial_A320");
}

// The objects that keep a generated mission's scenario end with the menu's creation: the
// level editor's holder (the menu then shows the editor's card) and a generator editor
// that outlived its missions.
TEST_F(MenuTest, MissionHoldersThatOutlivedTheirMissionsEnd) {
    for (const char* name : {"EditorHolder", "GeneratorEditor", "Logger"}) {
        GameObject* go = world.CreateGameObject(name);
        // All three objects are kept across the load, so their absence afterwards is the work of
        // the new menu and not of the scene change.
        world.DontDestroyOnLoad(go);
    }
    world.Find("EditorHolder")->AddComponent<BrimlowEditorScenario>();
    world.Find("GeneratorEditor")->AddComponent<BrimlowUI>();
    // The logger is left uncompleted at level 8, and the menu returns to card 8, the editor's.
    world.Find("Logger")->AddComponent<DunmereLogger>()->levelNum = 8;
    world.scenes().LoadScene("DM_Menu_Mobile");
    Frames(2);
    EXPECT_EQ(Menu().backToLevel, 8);
    EXPECT_EQ(OpenPage(), "Levels");
    EXPECT_FALSE(world.Find("EditorHolder"));
    EXPECT_FALSE(world.Find("GeneratorEditor"));
    EXPECT_FALSE(world.Find("Logger"));
}

TEST_F(MenuTest, AGeneratedMissionCreatesOneGeneratorBeforeItsSceneLoads) {
    std::filesystem::create_directories(assets.root() / "Prefabs");
    // The generator is created from this prefab, so the file has to be among the test's assets
    // before the mission starts.
    std::filesystem::copy_file(realAssets / "Prefabs/BrimlowRandom.json", assets.root() / "Prefabs/BrimlowRandom.json");
    StandInLevel("AirbusA320");
    // A badge on level 6 opens card 7, the generated mission.
    Settings::SetString("LV6BestScoreWings", "Bronze");
    StartGame();
    LevelsOn(7);
    EXPECT_TRUE(Shown(Card(7) + "/Unlocked"));
    Tap(Centre(Card(7)));
    Seconds(1);
    ASSERT_EQ(OpenPage(), "Loading");
    // The generator must exist while the loading page is still open, so that it is there when the
    // mission scene starts.
    EXPECT_EQ(world.FindObjectsOfType<BrimlowRandom>().size(), 1u);
    EXPECT_EQ(world.Find("GUI/Loading/Base/LevelDescriptionText")->GetComponent<ui::Text>()->text,
              "自动生成新的疏散任务。。。");
    // A generated mission has no fixed place on the map, so every Here marker stays hidden.
    for (int k = 0; k <= 6; ++k) EXPECT_FALSE(Shown("GUI/Loading/Base/Here" + std::to_string(k)));
    Menu().ContinueToScene();
    Seconds(1);
    EXPECT_EQ(ActiveScene(), "AirbusA320");
    EXPECT_EQ(world.FindObjectsOfType<BrimlowRandom>().size(), 1u) << "the generator outlives the menu";
}

}  // namespace
