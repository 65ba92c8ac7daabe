#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class World;

// One timed line of an input script.
struct InputEvent {
    enum class Kind { Key, Button, Axis, Touch, Pointer, PointerMove };
    Kind kind = Kind::Key;
    double start = 0;       // seconds of world time (unscaled: it runs on while paused)
    double end = 0;         // ranges only: held while start <= time < end
    bool range = false;
    KeyCode key = KeyCode::None;
    std::string name;       // button or axis
    float value = 0;        // axis value
    int index = 0;          // finger id or pointer button
    TouchPhase phase = TouchPhase::Began;
    std::optional<Vector2> position;
    int line = 0;
};

// Timed input for headless runs and tests, one command per line:
//
//   # a comment (also after a command)
//   at 12.50 press button 3        the third action button: virtual button "Action3"
//   at 3 press ToggleFPS           any virtual button by name
//   at 30 key Escape               a key (the back key is Escape)
//   20.00-22.00 axis Vertical 1    an axis held at a value over a range...
//   at 40 axis "Mouse X" 0.5       ...or from a time on (until set again)
//   at 5 touch 0 began 640 360     finger 0: began, moved, ended or canceled at x y
//   at 6 pointer 0 320 200         pointer button 0..2, optionally at x y
//   at 6 mouse 320 200             the pointer moves to x y
//
// Times are seconds of world time. "at T" acts in the first frame at or after T: a
// key, button or pointer is pressed in that frame and released in the next; "A-B"
// holds it in every frame from A up to, not including, B. Positions are pixels from
// the bottom-left corner. A finger's later event in the frame it began waits a frame,
// so every touch is seen beginning.
class InputScript {
public:
    // Errors read "FILE:LINE: reason"; nothing is kept from a script with an error.
    static std::optional<InputScript> Parse(std::string_view text, std::string_view fileName, std::string& error);
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string& error);

    // In time order (lines with equal times in file order).
    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::vector<InputEvent> events_;
};

// Reads a script and adds it to the world's input as a backend; on a bad or missing
// file logs the error (and returns it in `error`) and changes nothing.
bool InstallInputScript(World& world, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace engine
