#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

// An on/off switch: a click flips it. Its graphic (the check mark), when set, is shown
// only while it is on.
class Toggle : public Selectable {
public:
    UiEvent<bool> onValueChanged;
    Handle<Graphic> graphic;

    bool isOn() const { return isOn_; }
    // Runs onValueChanged when the state changes.
    void SetIsOn(bool on);
    // Sets the state (and the graphic) without telling the listeners.
    void SetIsOnWithoutNotify(bool on);

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
        f("isOn", &Toggle::isOn_);
        f("graphic", &Toggle::graphic);
    }

protected:
    void Awake() override { ShowState(); }
    void Clicked(const PointerEvent&) override { SetIsOn(!isOn_); }

private:
    void ShowState();
    bool isOn_ = true;
};

}  // namespace engine::ui
