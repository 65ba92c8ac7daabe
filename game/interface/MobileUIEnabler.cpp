/*
 * Each frame works out whether the touch control should be visible and switches its joystick and
 * image components only when that differs from isEnabled. Start looks up the components, the
 * player and the fade panel; Update decides from them, and Show makes the switch and records it.
 */
#include "game/interface/MobileUIEnabler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/MobileJoystick.h"
#include "engine/ui/Image.h"
#include "game/runtime/UserControls.h"

CABINDRILL_COMPONENT(MobileUIEnabler);

namespace {

engine::ui::Image* FadePanelImage() {
    engine::GameObject* go = engine::World::Current().Find("FadePanel");
    return go ? go->GetComponent<engine::ui::Image>() : nullptr;
}

}  // namespace

void MobileUIEnabler::Start() {
    joystick = gameObject().GetComponent<engine::MobileJoystick>();
    image = gameObject().GetComponent<engine::ui::Image>();
    if (engine::GameObject* user = world().Find("MaleUser")) userControls = user->GetComponent<UserControls>();
    fadePanel = FadePanelImage();
    isEnabled = true;
    forceDisable = false;
}

void MobileUIEnabler::Show(bool on) {
    if (engine::MobileJoystick* j = joystick.get()) j->SetEnabled(on);
    if (engine::ui::Image* i = image.get()) i->SetEnabled(on);
    isEnabled = on;
}

void MobileUIEnabler::Update() {
    // The lookup is repeated while the handle is empty; until a panel is found, alpha counts as 0,
    // which means not faded.
    if (!fadePanel) fadePanel = FadePanelImage();
    UserControls* controls = userControls.get();
    const bool interaction = controls && controls->interactionEnabled;
    const float alpha = fadePanel ? fadePanel->color.a : 0.0f;
    // An alpha of exactly 0.5 triggers neither branch by itself, so the current state holds.
    // Without UserControls, interaction is false and the control gets hidden.
    if (!isEnabled && interaction && alpha < 0.5f && !forceDisable) Show(true);
    else if (isEnabled && (!interaction || alpha > 0.5f || forceDisable)) Show(false);
}
