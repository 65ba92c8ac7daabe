#pragma once
#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

// A finger as a backend sees it: on the screen, or lifted or cancelled this frame.
struct RawContact {
    enum class State { Down, Lifted, Canceled };
    int fingerId = 0;
    Vector2 position;
    State state = State::Down;
};

// What the devices hold during one frame; the input system turns it into presses,
// releases, touch phases and axis values. A tap holds its key for one frame.
struct RawInput {
    std::bitset<KeyCodeCount> keys;
    std::set<std::string, std::less<>> buttons;      // virtual buttons held
    std::map<std::string, float, std::less<>> axes;  // axis values set directly
    std::array<bool, 3> mouseButtons{};
    std::optional<Vector2> mousePosition;            // unset: the pointer has not moved
    std::vector<RawContact> contacts;

    void Clear() { *this = RawInput{}; }
};

// A source of input: the desktop window, a scripted run, a test.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Adds what is held at the start of the frame at `time` (unscaled seconds since the
    // world began) to `raw`, which other backends may also fill.
    virtual void Poll(double time, RawInput& raw) = 0;
};

}  // namespace engine
