/*
 * Gates pointer events on usability before passing them to the virtual hooks that widgets
 * override.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::Of(gameObject()).interactable;
}

void Selectable::Select() { world().Service<UiSystem>().SetSelected(&gameObject()); }

void Selectable::OnPointerDown(const PointerEvent& e) {
    if (!IsInteractable()) return;
    pressed_ = true;
    Select();
    Pressed(e);
}

// Not gated like the other two, so a widget made unusable during a press does not stay pressed.
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }

void Selectable::OnPointerClick(const PointerEvent& e) {
    if (IsInteractable()) Clicked(e);
}

}  // namespace engine::ui
