/*
 * Holds an on/off state and mirrors it in the graphic, which is updated before listeners run so
 * they see both agree.
 */
#include "engine/ui/Toggle.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Toggle);

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowState();
}

void Toggle::ShowState() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

}  // namespace engine::ui
