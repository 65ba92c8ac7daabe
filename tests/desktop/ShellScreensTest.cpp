#include "tests/desktop/WindowTest.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/desktop/Screenshot.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/generator/BrimlowUI.h"
#include "game/generator/LevelEditor.h"
#include "game/interface/DMKnowledgeTestManager.h"
#include "game/interface/MobileMenuManager.h"
#include "game/services/DunmereLogger.h"

namespace engine {
namespace {

// The screens around the levels in a window: each is drawn, kept as a picture beside the
// test run, and checked to show its texts (the same screen with every text emptied
// differs in many pixels).
class ShellScreensTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Settings::DeleteAll();
    }
    // No screen fade: the pictures show the pages, not the black of a fade.
    void Unfade() {
        for (const char* path : {"GUI/FadePanel", "Canvas/FadePanel", "LevelEditorCanvas/FadePanel"})
            if (GameObject* fade = world.Find(path)) fade->SetActive(false);
    }
    MobileMenu* MenuPage(const char* name) {
        Transform* t = world.Find("GUI")->transform().FindDirectChild(name);
        return t ? t->gameObject().GetComponent<MobileMenu>() : nullptr;
    }
    void ExpectTextsDrawn(const std::string& name) {
        Picture shown = Run(3);
        std::string error;
        EXPECT_TRUE(WritePng("shell-" + name + ".png", shown.width, shown.height, shown.rgba, error)) << error;
        std::vector<std::pair<ui::Text*, std::string>> texts;
        for (ui::Text* t : world.FindObjectsOfType<ui::Text>()) {
            texts.emplace_back(t, t->text);
            t->text.clear();
        }
        Picture bare = Run(1);
        for (auto& [t, s] : texts) t->text = s;
        int differ = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                Color a = shown.At(x, y), b = bare.At(x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.3f) ++differ;
            }
        EXPECT_GT(differ, 800) << name << ": its texts are drawn";
        Color clear = shown.At(2, 2);
        EXPECT_GT(shown.CountUnlike(clear, 0.1f, 0, 0, 1, 1), shown.width * shown.height / 20) << name;
    }
    void Menu() {
        ASSERT_TRUE(world.scenes().LoadScene("DM_Start"));
        Run(3);
        ASSERT_TRUE(MobileMenuManager::instance);
        Unfade();
    }
};

TEST_F(ShellScreensTest, TheMenusLevelPage) {
    Settings::SetInt("TutorialPlayed", 1);
    Settings::SetString("LV1BestScoreWings", "Gold");
    Settings::SetInt("LV1BestTimeScore", 95);
    Menu();
    MobileMenuManager::instance->ShowMenu(MobileMenuManager::instance->levelMenu.get());
    MobileMenuManager::instance->GoToLevel(1);
    Run(30);
    ExpectTextsDrawn("levels");
}

TEST_F(ShellScreensTest, TheControlsSettingsPage) {
    Menu();
    MobileMenuManager::instance->ShowMenu(MenuPage("Controls"));
    ExpectTextsDrawn("controls");
}

TEST_F(ShellScreensTest, TheLoadingPage) {
    Menu();
    MobileMenuManager::instance->ShowLoadingPage(1);
    ExpectTextsDrawn("loading");
}

TEST_F(ShellScreensTest, TheDebriefingsScorePage) {
    GameObject* go = world.CreateGameObject("Logger");
    auto* logger = go->AddComponent<DunmereLogger>();
    world.DontDestroyOnLoad(go);
    logger->levelNum = 1;
    logger->playSeconds = 95.3f;
    logger->SaveLog(true);
    ASSERT_TRUE(world.scenes().LoadScene("DM_Debriefing_Mobile"));
    Run(2);
    Unfade();
    ASSERT_TRUE(world.Find("Canvas/ScoreDebriefing"));
    ExpectTextsDrawn("score");
}

TEST_F(ShellScreensTest, AKnowledgeTestQuestion) {
    ASSERT_TRUE(world.scenes().LoadScene("DM_Test"));
    Run(2);
    auto* manager = world.FindObjectOfType<DMKnowledgeTestManager>();
    ASSERT_TRUE(manager);
    Transform* page = world.Find("TestGUI")->transform().FindDirectChild("Question_5");
    manager->ShowMenu(page->gameObject().GetComponent<MobileMenu>());
    ExpectTextsDrawn("question");
}

// The boarding bridge at door 1L with the first title of the tutorial over it.
TEST_F(ShellScreensTest, TheTutorialsFirstTitle) {
    ASSERT_TRUE(world.scenes().LoadScene("DM00_Tutorial_A320"));
    Run(100);  // the fade-in and the title's change
    Unfade();
    ExpectTextsDrawn("tutorial");
}

// The level editor's second panel: the aircraft parts to break or set on fire.
TEST_F(ShellScreensTest, TheLevelEditorsDamagePanel) {
    ASSERT_TRUE(world.scenes().LoadScene("LevelEditor"));
    Run(2);
    ASSERT_TRUE(LevelEditor::instance);
    Unfade();
    LevelEditor::instance->Next();
    ASSERT_TRUE(LevelEditor::instance->currentMenu);
    EXPECT_EQ(LevelEditor::instance->currentMenu->gameObject().name(), "ComponentPanel");
    ExpectTextsDrawn("level-editor-damage");
}

// The generator editor's danger page of a new scenario with its fire section switched on
// (the smoke section stays under its cover).
TEST_F(ShellScreensTest, TheGeneratorEditorsFireAndSmokeSection) {
    ASSERT_TRUE(world.scenes().LoadScene(BrimlowUI::kSceneName));
    Run(2);
    BrimlowUI* editor = BrimlowUI::instance.get();
    ASSERT_TRUE(editor);
    Unfade();
    editor->ShowMenu(editor->Page("NewOrLoadPanel"));
    editor->CreateNewScenario();
    editor->ShowMenu(editor->Page("DangerPanel"));
    Transform* fire = editor->Page("DangerPanel")->transform().Find("Base/FSection/FireToggle");
    ASSERT_TRUE(fire);
    fire->gameObject().GetComponent<ui::Toggle>()->SetIsOn(true);
    ExpectTextsDrawn("generator-editor-fire-and-smoke");
}

}  // namespace
}  // namespace engine
