#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "game/common/Fader.h"

// The scene's screen and sound fade. A scene starts black and silent until its owner
// calls FadeIn; fades run on game time and stand still while the game is paused.
class FadeInOut : public engine::Component {
public:
    static inline engine::Handle<FadeInOut> instance;

    float fadeSpeed = 3.5f;
    std::unique_ptr<Utility::Fader> alphaFader;
    engine::Handle<engine::ui::Image> blackImage;

    void FadeIn(float duration);
    void FadeOut(float duration);

    template <class F>
    static void Reflect(F& f) {
        f("fadeSpeed", &FadeInOut::fadeSpeed);
    }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FindImage();
};
