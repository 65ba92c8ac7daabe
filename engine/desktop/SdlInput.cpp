/*
 * Collects SDL events into lasting state (keys, buttons and the finger held) and into marks of
 * what happened since the last poll. HandleEvent may run many times between frames; Poll then
 * merges both into the frame's RawInput and clears the marks it has reported. Install wraps the
 * shared object in a backend, so whoever feeds it events and the input system that polls it work
 * on the same state.
 */
#include "engine/desktop/SdlInput.h"

#include <SDL2/SDL.h>

#include <string>

#include "engine/input/InputSystem.h"

namespace engine {

// The three ranges rely on both enumerations running in the same order without gaps: C is two past
// SDL_SCANCODE_A and so becomes KeyCode::A + 2. Zero is left to the switch because SDL places it
// after 9.
KeyCode KeyFromScancode(int sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return KeyCode(int(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return KeyCode(int(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return KeyCode(int(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

namespace {
// SDL numbers the middle button before the right one, while the arrays here hold left, right,
// middle. The -1 for other buttons must be caught before it is used as an index.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

void SdlInput::HandleEvent(const SDL_Event& e, int screenHeight, float scale) {
    // SDL counts y downwards in window units. With a screen height of 1440 pixels and a scale of
    // 2, y = 100 becomes 1440 - 200 = 1240.
    auto at = [&](int x, int y) { return Vector2{float(x) * scale, float(screenHeight) - float(y) * scale}; };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyCode key = KeyFromScancode(e.key.keysym.scancode);
            if (key == KeyCode::None) break;
            bool down = e.type == SDL_KEYDOWN;
            // A key held down repeats its SDL_KEYDOWN, and the test of held_ keeps those repeats
            // from counting as new taps. The tap outlives a release that comes before the next
            // Poll.
            if (down && !held_[std::size_t(key)]) tapped_.set(std::size_t(key));
            held_.set(std::size_t(key), down);
            break;
        }
        case SDL_MOUSEMOTION: {
            Vector2 p = at(e.motion.x, e.motion.y);
            // Movement adds up over all events until Poll takes it. The y part is negated so that
            // moving the pointer up is positive.
            if (buttons_[1]) lookDelta_ = lookDelta_ + Vector2{float(e.motion.xrel), -float(e.motion.yrel)} * scale;
            pointer_ = p;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int b = ButtonIndex(e.button.button);
            if (b < 0) break;
            pointer_ = at(e.button.x, e.button.y);
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Keeps the button down for one more Poll after its release. A release that follows
            // ReleaseAll finds the button already up and leaves no click.
            if (!down && buttons_[b]) clicked_[b] = true;
            buttons_[b] = down;
            if (b == 0 && down && !fingerDown_) {
                fingerDown_ = true;
                // Lifted and put down again within one frame: the same touch goes on.
                if (liftPending_) liftPending_ = false;
                else beganUnreported_ = true;
            } else if (b == 0 && !down && fingerDown_) {
                // The lift is only noted here. If the press has not been reported either, both
                // marks stand, and two polls are needed to report Down and then Lifted.
                fingerDown_ = false;
                liftPending_ = true;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            break;
        default: break;
    }
}

// Taps and clicks already noted stay for the next Poll. A held finger goes through liftPending_,
// so that its contact ends with a Lifted instead of just vanishing.
void SdlInput::ReleaseAll() {
    held_.reset();
    for (bool& b : buttons_) b = false;
    if (fingerDown_) {
        fingerDown_ = false;
        liftPending_ = true;
    }
}

// Keys and buttons are merged with what `raw` already holds, so nothing set there earlier is let
// go; the pointer's position replaces the earlier one once it is known.
void SdlInput::Poll(RawInput& raw) {
    raw.keys |= held_ | tapped_;
    tapped_.reset();
    for (int b = 0; b < 3; ++b) {
        raw.mouseButtons[std::size_t(b)] = raw.mouseButtons[std::size_t(b)] || buttons_[b] || clicked_[b];
        clicked_[b] = false;
    }
    if (pointer_) raw.mousePosition = pointer_;

    // A click shorter than a frame begins now and ends in the next one.
    if (beganUnreported_) {
        // At most one contact is added per poll. The pointer has a value in all three branches,
        // since a finger goes down only in a button event, which sets pointer_ first.
        raw.contacts.push_back({0, *pointer_, RawContact::State::Down});
        beganUnreported_ = false;
    } else if (liftPending_) {
        raw.contacts.push_back({0, *pointer_, RawContact::State::Lifted});
        liftPending_ = false;
    } else if (fingerDown_) {
        raw.contacts.push_back({0, *pointer_, RawContact::State::Down});
    }

    // Ten pixels to the right at scale 1 add 10 * 0.05 = 0.5 to the axis. Without movement the
    // axes are not touched.
    if (lookDelta_ != Vector2{}) {
        raw.axes["HorizontalR"] += lookDelta_.x * kLookPerPixel;
        raw.axes["VerticalR"] += lookDelta_.y * kLookPerPixel;
        lookDelta_ = {};
    }
}

namespace {
// Shares ownership of the state, so it lives as long as the backend does.
class SdlInputBackend : public InputBackend {
public:
    explicit SdlInputBackend(std::shared_ptr<SdlInput> state) : state_(std::move(state)) {}
    void Poll(double, RawInput& raw) override { state_->Poll(raw); }

private:
    std::shared_ptr<SdlInput> state_;
};
}  // namespace

void SdlInput::Install(InputSystem& input, std::shared_ptr<SdlInput> state) {
    input.AddBackend(std::make_unique<SdlInputBackend>(std::move(state)));
    input.BindButtonKey("ToggleFPS", KeyCode::F1);
    // Counts on the digit keys being consecutive: Action3 gets Alpha1 + 2.
    for (int n = 1; n <= 9; ++n)
        input.BindButtonKey("Action" + std::to_string(n), KeyCode(int(KeyCode::Alpha1) + n - 1));
}

}  // namespace engine
