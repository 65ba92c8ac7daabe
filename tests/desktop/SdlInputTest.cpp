/*
 * Feeds hand-made SDL events to the input backend and reads the outcome through the Input calls
 * that game code uses. Events sent between two frames are gathered by the backend and show once
 * Frame steps the world, so a test sends, steps, then checks. Down, up and touch phases belong to
 * single frames, which makes the number of Frame calls part of what is tested.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/desktop/SdlInput.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

namespace engine {
namespace {

// The window height handed over with each event; SDL counts y from the top and touches count from
// the bottom, so the backend needs it to turn one into the other.
constexpr int kHeight = 720;

// SDL events made by hand: the backend is tested without a window.
class SdlInputTest : public ::testing::Test {
protected:
    SdlInputTest() {
        input = std::make_shared<SdlInput>();
        SdlInput::Install(world.Service<InputSystem>(), input);
    }
    void Send(SDL_Event e) { input->HandleEvent(e, kHeight, 1.0f); }
    // The event is zeroed and gets a scancode but no key symbol, so the key is known by its place
    // on the keyboard.
    void Key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        Send(e);
    }
    void Button(Uint8 button, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        Send(e);
    }
    // Takes the new position and the step towards it separately, and the caller keeps them in
    // agreement. The event's own button mask stays zero, so a held button is known from an earlier
    // Button call.
    void Move(int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        Send(e);
    }
    void Frame() { world.Step(0.02); }

    World world;
    std::shared_ptr<SdlInput> input;
};

TEST_F(SdlInputTest, DesktopKeysDriveTheVirtualButtonsAndAxes) {
    struct Case {
        SDL_Scancode key;
        const char* button;  // or null
        const char* axis;
        float value;
    };
    // Each case names either a button or an axis. The key is released before the next case, which
    // matters as W and Down share one axis. The axis values are compared exactly: an axis reaches
    // its full value in a single frame and drops back to zero in one.
    for (Case c : {Case{SDL_SCANCODE_F1, "ToggleFPS", nullptr, 0}, Case{SDL_SCANCODE_1, "Action1", nullptr, 0},
                   Case{SDL_SCANCODE_9, "Action9", nullptr, 0}, Case{SDL_SCANCODE_W, nullptr, "Vertical", 1},
                   Case{SDL_SCANCODE_DOWN, nullptr, "Vertical", -1}, Case{SDL_SCANCODE_A, nullptr, "Horizontal", -1},
                   Case{SDL_SCANCODE_RIGHT, nullptr, "Horizontal", 1}}) {
        Key(c.key, true);
        Frame();
        if (c.button) {
            EXPECT_TRUE(Input::GetButtonDown(c.button)) << c.button;
        } else {
            EXPECT_EQ(Input::GetAxis(c.axis), c.value) << c.axis;
        }
        Key(c.key, false);
        Frame();
        if (c.button) {
            EXPECT_TRUE(Input::GetButtonUp(c.button)) << c.button;
        } else {
            EXPECT_EQ(Input::GetAxis(c.axis), 0.0f) << c.axis;
        }
    }
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape)) << "the back key";
}

TEST_F(SdlInputTest, ATapShorterThanAFrameLastsOneFrame) {
    Key(SDL_SCANCODE_3, true);
    // Both events arrive before the frame, so the release has to wait until the press has been
    // seen for one frame.
    Key(SDL_SCANCODE_3, false);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Action3"));
    Frame();
    EXPECT_FALSE(Input::GetButton("Action3"));
}

TEST_F(SdlInputTest, LeftButtonIsFingerZeroFromTheBottomLeft) {
    Button(SDL_BUTTON_LEFT, true, 100, 20);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // 20 from the top of a 720 high window is 700 from the bottom.
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{100, kHeight - 20}));

    Move(130, 60, 30, 40);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Moving 40 down the screen is +40 to SDL and -40 to a touch.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, -40}));

    Button(SDL_BUTTON_LEFT, false, 130, 60);
    Frame();
    // An ended touch is still listed in the frame that ends it, so that its last phase can be
    // read, and is gone in the next.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlInputTest, AQuickClickBeginsAndEndsItsTouch) {
    Button(SDL_BUTTON_LEFT, true, 10, 10);
    Button(SDL_BUTTON_LEFT, false, 10, 10);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // No event is sent here: the end was held over from the click, so that beginning and end fall
    // in separate frames.
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlInputTest, RightButtonHeldTurnsMovementIntoLooking) {
    Move(200, 200, 10, 10);
    Frame();
    EXPECT_EQ(Input::GetAxis("HorizontalR"), 0.0f) << "no look without the button";

    Button(SDL_BUTTON_RIGHT, true, 200, 200);
    // 10 to the right and 10 up; the upward step is negative in SDL and comes out as a positive
    // look.
    Move(210, 190, 10, -10);
    Frame();
    EXPECT_NEAR(Input::GetAxis("HorizontalR"), 10 * SdlInput::kLookPerPixel, 1e-6f);
    EXPECT_NEAR(Input::GetAxis("VerticalR"), 10 * SdlInput::kLookPerPixel, 1e-6f) << "up is positive";
    EXPECT_EQ(Input::touchCount(), 0) << "looking is no touch";
    // Movement counts for the frame it arrived in, so a held button without new motion turns
    // nothing.
    Frame();
    EXPECT_EQ(Input::GetAxis("HorizontalR"), 0.0f) << "a still pointer looks nowhere";
}

TEST_F(SdlInputTest, LosingFocusLetsEverythingGo) {
    Key(SDL_SCANCODE_W, true);
    Button(SDL_BUTTON_LEFT, true, 5, 5);
    Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up or button-up is sent, so the release seen below comes from the focus event alone.
    // The touch ends in the normal way, with a frame in phase Ended, instead of vanishing.
    Send(e);
    Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

}  // namespace
}  // namespace engine
