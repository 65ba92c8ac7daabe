#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/input/Touch.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The in-scenario pause menu with its settings controls (look sensitivity, axis
// inversion, subtitles) and the way back to the menu.
class PausePanel : public engine::Component {
public:
    engine::Handle<engine::GameObject> pauseButton;
    engine::Handle<engine::GameObject> pauseMenu;
    engine::Handle<engine::ui::Slider> sensitivitySlider;
    engine::Handle<engine::ui::Text> sensitivityText;
    engine::Handle<engine::ui::Image> toggleXImage;
    engine::Handle<engine::ui::Image> toggleYImage;
    bool invertedX = false;
    bool invertedY = false;
    engine::Handle<engine::ui::Image> radioSubOnImage;
    engine::Handle<engine::ui::Image> radioSubOffImage;
    engine::SpritePtr toggleActiveSprite;
    engine::SpritePtr toggleDeactiveSprite;
    engine::SpritePtr radioActiveSprite;
    engine::SpritePtr radioDeactiveSprite;
    std::vector<engine::Handle<engine::AudioSource>> audioSources;
    bool paused = false;

    void PauseGame();
    void ResumeGame();
    void ExitToMenu();
    void SetSensitivity();
    void SetInvertVAxis();
    void SetInvertHAxis();
    void SetSubtitles(int onOff);
    // The touch went down on the panel's widgets: it works the menu and is no touch on the
    // screen behind it.
    bool Holds(const engine::Touch& touch) const;

protected:
    void Start() override;

private:
    void ShowSubtitleChoice(bool on);
    // Writes the slider's whole value as a percentage and returns it.
    int ShowSensitivity();
    void BindControls();
};
