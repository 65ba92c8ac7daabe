/*
 * One fader value drives both screen and sound: Update turns it into the black image's alpha and,
 * while a fade runs, sets the volume to its complement. Awake creates the fader, so it must run
 * before FadeIn or FadeOut, which merely restart it.
 */
#include "game/interface/FadeInOut.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void FadeInOut::Awake() {
    instance = this;
    engine::AudioListener::SetVolume(0.0f);
    alphaFader = std::make_unique<Utility::Fader>(1.0f, Utility::Fader::Directions::down, fadeSpeed);
    FindImage();
}

void FadeInOut::OnDestroy() {
    // A later instance may have taken the slot already; clearing it then would cut callers off
    // from the live fader.
    if (instance.get() == this) instance.reset();
}

void FadeInOut::FindImage() {
    for (const char* canvas : {"GOMCanvasDesktop", "Canvas", "GUI", "LevelEditorCanvas"}) {
        engine::GameObject* c = world().Find(canvas);
        if (!c) continue;
        if (engine::Transform* panel = c->transform().Find("FadePanel"))
            if (auto* img = panel->gameObject().GetComponent<engine::ui::Image>()) {
                blackImage = img;
                return;
            }
    }
}

void FadeInOut::FadeIn(float duration) {
    alphaFader->Reset(duration);
    alphaFader->StartFadeDown(1);
}

void FadeInOut::FadeOut(float duration) {
    alphaFader->Reset(duration);
    alphaFader->StartFadeUp(1);
}

void FadeInOut::Update() {
    if (alphaFader->IsFading()) engine::AudioListener::SetVolume(1.0f - alphaFader->GetValue());
    // Retried while no image is held, so a panel that appears late still gets picked up.
    if (!blackImage) FindImage();
    float a = alphaFader->GetCosValue();
    if (engine::ui::Image* img = blackImage.get()) {
        img->color = engine::Color(0, 0, 0, a > 0 ? a : 0.0f);
        img->raycastTarget = a > 0.5f;  // a dark screen catches the touches
    }
}

CABINDRILL_COMPONENT(FadeInOut);
