#pragma once
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

// Base of the widgets a player uses (buttons, toggles, sliders, dropdowns, input fields).
// A press selects it when it can be used; one that cannot still takes the pointer events
// (nothing behind it is pressed) but does nothing with them.
class Selectable : public Component, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    bool interactable = true;

    // Its own flag, active and enabled, and every canvas group above it interactable.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    // Makes it the interface's selected widget.
    void Select();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

    template <class F>
    static void Reflect(F& f) {
        f("interactable", &Selectable::interactable);
    }

protected:
    // A click on a usable widget.
    virtual void Clicked(const PointerEvent&) {}
    // A press going down on a usable widget (after it was selected).
    virtual void Pressed(const PointerEvent&) {}
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace engine::ui
