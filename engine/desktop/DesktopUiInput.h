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

// The touches of the frame (the mouse is finger 0) on the widget tree: each goes down and
// up on the widgets under it (unless the interface routes touches itself); one held on a slider drags its value, one held in a scroll
// view drags the content; a press on an open dropdown's list chooses the option. The
// wheel scrolls the view under the pointer, and typed text goes to the field being
// edited (Backspace takes a character back, Return ends the editing). Runs in the Input
// phase, after the input system.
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
    bool ChooseFromOpenList(Vector2 position);
    void Edit();

    struct Drag {
        int finger;
        Handle<ui::Slider> slider;
        Handle<ui::ScrollRect> scroll;
    };
    World& world_;
    World::SystemId system_;
    std::vector<Drag> drags_;
    std::vector<int> choosing_;  // fingers that went down on an open list
    float wheel_ = 0;
    std::string typed_;
};

}  // namespace engine
