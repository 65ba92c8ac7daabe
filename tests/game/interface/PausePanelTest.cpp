/*
 * Drives the pause panel through a hand-built object tree and checks what it leaves behind in the
 * settings, the widgets, the clock and the sound. SetUp empties the settings and builds the tree,
 * and the first Step of a test is what brings the panel into its starting state. A test that wants
 * stored choices therefore writes them between SetUp and that step. Afterwards the tests call the
 * panel or move the slider, and read the results from global state (time scale, listener volume,
 * settings) as well as from the panel.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/interface/PausePanel.h"
#include "game/interface/SubtitleManager.h"
#include "game/services/DunmereLogger.h"

using namespace engine;

namespace {

// The pause menu's object tree as the level scenes lay it out.
class PausePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::DeleteAll();
        auto* canvas = world.CreateGameObject("Canvas");
        auto* panelObject = world.CreateGameObject("PausePanel", &canvas->transform());
        auto* button = Child(panelObject, "PauseButton");
        button->AddComponent<ui::Button>();
        auto* menu = Child(panelObject, "PauseMenu");
        auto* controls = Child(menu, "Controls");
        slider = Child(controls, "Slider")->AddComponent<ui::Slider>();
        slider->SetMaxValue(100);
        percent = Child(controls, "Perc")->AddComponent<ui::Text>();
        Child(controls, "Toggle_X")->AddComponent<ui::Image>();
        Child(controls, "Toggle_Y")->AddComponent<ui::Image>();
        auto* subs = Child(menu, "Subtitles");
        on = Child(subs, "Toggle_Enabled")->AddComponent<ui::Image>();
        off = Child(subs, "Toggle_Disabled")->AddComponent<ui::Image>();
        // The panel goes on after its children, so that any look-up in the tree meets a complete
        // menu.
        panel = panelObject->AddComponent<PausePanel>();
        logger = world.CreateGameObject("Logger")->AddComponent<DunmereLogger>();
        sound = world.CreateGameObject("Sound")->AddComponent<AudioSource>();
    }
    GameObject* Child(GameObject* parent, const char* name) { return world.CreateGameObject(name, &parent->transform()); }

    World world;
    PausePanel* panel = nullptr;
    ui::Slider* slider = nullptr;
    ui::Text* percent = nullptr;
    ui::Image* on = nullptr;
    ui::Image* off = nullptr;
    DunmereLogger* logger = nullptr;
    AudioSource* sound = nullptr;
};

TEST_F(PausePanelTest, FirstRunStoresDefaultsAndShowsThem) {
    world.Step(0.02);
    EXPECT_EQ(Settings::GetInt("IntSensitivity", -1), 50);
    EXPECT_EQ(percent->text, "50%");
    EXPECT_FLOAT_EQ(slider->value(), 50.0f);  // the stored 50, not the -1 that was read
    // The fallback -1 stands for "nothing stored". The test demands that a choice was written, but
    // leaves open which of the two it is.
    int subtitles = Settings::GetInt("UseSubtitles", -1);
    EXPECT_TRUE(subtitles == 0 || subtitles == 1);
    EXPECT_FALSE(panel->pauseMenu->activeSelf());

    // 37.8 must be cut to 37, where rounding would give 38. Only the slider is touched here, so
    // this also proves that its change reaches the stored setting and the percentage text.
    slider->SetValue(37.8f);
    EXPECT_EQ(Settings::GetInt("IntSensitivity"), 37);
    EXPECT_EQ(percent->text, "37%");
    panel->SetInvertVAxis();
    EXPECT_EQ(Settings::GetString("InvertVerticalAxis"), "Yes");
    panel->SetSubtitles(0);
    EXPECT_EQ(Settings::GetInt("UseSubtitles"), 0);
}

TEST_F(PausePanelTest, StoredChoicesShowWithTheirPictures) {
    Settings::SetInt("IntSensitivity", 70);
    Settings::SetString("InvertVerticalAxis", "Yes");
    Settings::SetInt("UseSubtitles", 0);
    // A placeholder, so that the "70%" below can only come from the panel writing the text during
    // its first frame.
    percent->text = "Perc";
    // Capturing begins before the first frame, because messages from the panel's start-up are the
    // ones of interest. The front() in the check below is evaluated only on failure, when at least
    // one line exists.
    LogCapture log;
    world.Step(0.02);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(percent->text, "70%");
    EXPECT_FLOAT_EQ(slider->value(), 70.0f);

    // The four pictures exist, and each control shows the one of its state.
    for (const SpritePtr* sprite : {&panel->toggleActiveSprite, &panel->toggleDeactiveSprite,
                                    &panel->radioActiveSprite, &panel->radioDeactiveSprite}) {
        // ASSERT rather than EXPECT: the next line dereferences the picture and must not run on a
        // null one.
        ASSERT_TRUE(*sprite);
        EXPECT_GT((*sprite)->width(), 0) << (*sprite)->path();
    }
    EXPECT_EQ(panel->toggleYImage->sprite, panel->toggleActiveSprite);
    // Nothing was stored for the horizontal axis, so its toggle has to show the inactive picture.
    EXPECT_EQ(panel->toggleXImage->sprite, panel->toggleDeactiveSprite);
    EXPECT_EQ(on->sprite, panel->radioDeactiveSprite);
    EXPECT_EQ(off->sprite, panel->radioActiveSprite);
}

TEST_F(PausePanelTest, PauseStopsTimeSoundAndPlayCountingUntilResumed) {
    world.Step(0.02);
    sound->SetClip(AudioClip::Load("Sounds/Test/Tone"));
    // Looping keeps the tone from running out by itself, whatever its length.
    sound->SetLoop(true);
    sound->Play();
    panel->PauseGame();
    EXPECT_TRUE(panel->paused);
    EXPECT_TRUE(panel->pauseMenu->activeSelf());
    EXPECT_FALSE(panel->pauseButton->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(sound->isPaused());
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    float played = logger->playSeconds;
    // Ten frames of 0.02 s would add 0.2 s of play if the logger still counted; with the time
    // scale at 0 the figure has to stand still.
    for (int i = 0; i < 10; ++i) world.Step(0.02);
    EXPECT_FLOAT_EQ(logger->playSeconds, played);

    // No scenario manager and no player here (as in the tutorial): resuming is still safe.
    panel->ResumeGame();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(sound->isPaused());
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    world.Step(0.02);
    EXPECT_GT(logger->playSeconds, played);
}

TEST_F(PausePanelTest, TurningSubtitlesOffClearsTheLineWhenTheMenuCloses) {
    auto* line = world.CreateGameObject("SubtitleText")->AddComponent<ui::Text>();
    auto* subs = world.CreateGameObject("Subs")->AddComponent<SubtitleManager>();
    world.Step(0.02);
    subs->StartNewSubtitle("Brace!");
    panel->PauseGame();
    panel->SetSubtitles(0);
    // Switching subtitles off leaves the current line standing while the menu is open; only
    // ResumeGame clears it.
    EXPECT_EQ(line->text, "Brace!");
    panel->ResumeGame();
    EXPECT_EQ(line->text, "");
}

}  // namespace
