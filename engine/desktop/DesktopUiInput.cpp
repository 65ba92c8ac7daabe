/*
 * Turns touches, wheel steps and typed text into changes of sliders, scroll views and the selected
 * input field. Update runs once per Input phase: a touch that begins records a Drag under its
 * finger, later moves act on that record, and its end removes it. Wheel and Type pile up between
 * frames until Update uses them, with text editing last.
 */
#include "engine/desktop/DesktopUiInput.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/desktop/WidgetGeometry.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
constexpr float kWheelPixels = 48;

// Starts at the object itself and climbs through its parents. A disabled component is passed over
// and the climb goes on; a null object gives null.
template <class T>
T* Above(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

// With an overflow of 300 pixels, a drag 30 up lowers the position by 0.1. Content that fits has
// no overflow, and the check also avoids dividing by zero.
void Scroll(ui::ScrollRect& s, float pixelsUp) {
    float over = ScrollOverflow(s);
    if (over > 0) s.SetVerticalNormalizedPosition(s.verticalNormalizedPosition() - pixelsUp / over);
}

// Removes one UTF-8 code point: the continuation bytes (10xxxxxx) first, then the lead byte. For
// "é", bytes C3 A9, both go.
void EraseLastCharacter(std::string& s) {
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}
}  // namespace

DesktopUiInput::DesktopUiInput(World& world) : world_(world) {
    world_.Service<InputSystem>();  // its step must come first
    system_ = world_.AddSystem(FramePhase::Input, [this] { Update(); });
}

// The registered callback holds `this`, so it must be gone before the object is; the world has to
// outlive it.
DesktopUiInput::~DesktopUiInput() { world_.RemoveSystem(system_); }

void DesktopUiInput::Update() {
    InputSystem& input = world_.Service<InputSystem>();
    ui::UiSystem& ui = world_.Service<ui::UiSystem>();
    for (const Touch& t : input.touches()) {
        auto drag = std::find_if(drags_.begin(), drags_.end(), [&](const Drag& d) { return d.finger == t.fingerId; });
        switch (t.phase) {
            case TouchPhase::Began: {
                if (ui.OnOpenList(t.position)) break;  // the interface chooses the option
                GameObject* hit = ui.Raycast(t.position);
                ui::Slider* slider = Above<ui::Slider>(hit);
                // A slider that cannot be used is stored as null, so dragging on it moves the
                // scroll view around it instead.
                drags_.push_back({t.fingerId, slider && slider->IsInteractable() ? slider : nullptr,
                                  Above<ui::ScrollRect>(hit)});
                break;
            }
            case TouchPhase::Moved:
                if (drag == drags_.end()) break;
                if (ui::Slider* s = drag->slider.get()) {
                    Rect r = ui::RectTransform::ScreenAreaOf(s->gameObject());
                    // For a slider at x 100 and 200 wide, a touch at x 150 sets 0.25.
                    if (r.width > 0) s->SetNormalizedValue((t.position.x - r.x) / r.width);
                } else if (ui::ScrollRect* s = drag->scroll.get()) {
                    Scroll(*s, t.deltaPosition.y);
                }
                break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (drag != drags_.end()) drags_.erase(drag);
                break;
        }
    }
    if (wheel_ != 0) {
        if (auto* s = Above<ui::ScrollRect>(ui.Raycast(input.mousePosition()))) Scroll(*s, -wheel_ * kWheelPixels);
        // Cleared even when no view was under the pointer, so old steps do not move a view reached
        // later.
        wheel_ = 0;
    }
    Edit();
}

bool DesktopUiInput::editing() const {
    auto* ui = world_.FindService<ui::UiSystem>();
    GameObject* selected = ui ? ui->selected() : nullptr;
    auto* field = selected ? selected->GetComponent<ui::InputField>() : nullptr;
    return field && field->IsInteractable();
}

void DesktopUiInput::Edit() {
    // Taken before the check below, so text typed with no field being edited is dropped and does
    // not turn up in the next one.
    std::string typed = std::move(typed_);
    typed_.clear();
    if (!editing()) return;
    auto& field = *world_.Service<ui::UiSystem>().selected()->GetComponent<ui::InputField>();
    InputSystem& input = world_.Service<InputSystem>();
    std::string text = field.text() + typed;
    // Acts after the typed text is added: "ab" with "c" and Backspace in one frame stays "ab".
    if (input.GetKeyDown(KeyCode::Backspace)) EraseLastCharacter(text);
    if (text != field.text()) field.SetText(text);
    if (input.GetKeyDown(KeyCode::Return)) field.DeactivateInputField();
}

}  // namespace engine
