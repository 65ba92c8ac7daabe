#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

namespace ui {
class ScrollRect;
class Slider;
}  // namespace ui

// What a window adds to the widget tree's own handling of touches (the mouse is finger
// 0; the interface presses and releases the widgets itself): a touch held on a slider
// drags its value, one held in a scroll view drags the content, a press on an open
// dropdown's list starts no drag (the interface chooses the option). The wheel scrolls the
// view under the pointer, and typed text goes to the field being edited (Backspace
// takes a character back, Return ends the editing). Runs in the Input phase, after the
// input system.
class DesktopUiInput {
public:
    explicit DesktopUiInput(World& world);
    ~DesktopUiInput();
    DesktopUiInput(const DesktopUiInput&) = delete;
    DesktopUiInput& operator=(const DesktopUiInput&) = delete;

    // Held for the next frame.
    void Wheel(float steps) { wheel_ += steps; }
    void Type(std::string_view utf8) { typed_ += utf8; }
    // An input field is being edited (the window then takes text input).
    bool editing() const;

    void Update();

private:
    void Edit();

    struct Drag {
        int finger;
        Handle<ui::Slider> slider;
        Handle<ui::ScrollRect> scroll;
    };
    World& world_;
    World::SystemId system_;
    std::vector<Drag> drags_;
    float wheel_ = 0;
    std::string typed_;
};

}  // namespace engine
