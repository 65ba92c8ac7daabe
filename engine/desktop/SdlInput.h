#pragma once
#include <bitset>
#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/input/InputBackend.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace engine {

class InputSystem;

// Keyboard and mouse standing in for the phone's screen: the left button is finger 0
// at the pointer, the right button held turns pointer movement into looking, and keys
// arrive as themselves. Presses shorter than a frame still last one frame.
class SdlInput {
public:
    // How far a pixel of pointer movement turns the view while the right button is held
    // (the look pad's own rate).
    static constexpr float kLookPerPixel = 0.05f;

    // Takes one SDL event; `screenHeight` and `pixelScale` turn window units into
    // pixels from the bottom-left corner.
    void HandleEvent(const SDL_Event& event, int screenHeight, float pixelScale);
    // Lets go of everything (the window lost focus).
    void ReleaseAll();
    // The state for the frame starting now; clears what was only tapped.
    void Poll(RawInput& raw);

    // Adds a backend reading this to the input system, with the desktop's keys: F1 for
    // the frames-per-second read-out and 1 to 9 for the action buttons.
    static void Install(InputSystem& input, std::shared_ptr<SdlInput> state);

private:
    std::bitset<KeyCodeCount> held_, tapped_;
    std::optional<Vector2> pointer_;
    Vector2 lookDelta_;
    bool buttons_[3] = {false, false, false};
    bool clicked_[3] = {false, false, false};  // went down and up since the last poll
    // Finger 0: held now; put down or lifted since the last poll.
    bool fingerDown_ = false;
    bool beganUnreported_ = false;
    bool liftPending_ = false;
};

// Maps an SDL scancode onto the engine's keys; None for keys the game has no use for.
KeyCode KeyFromScancode(int scancode);

}  // namespace engine
