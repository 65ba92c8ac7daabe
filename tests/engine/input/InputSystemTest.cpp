/*
 * Checks how raw device state becomes axes, buttons, pointer and touches. A test fills
 * `devices.held`, runs one Frame, and reads the result through the static Input calls. The fake
 * backend reports the same state again until it is changed, so down and up edges come from
 * comparing one frame with the next, and the order of the Frame calls is part of each test.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "tests/engine/input/FakeDevices.h"

using namespace engine;

namespace {

class InputSystemTest : public ::testing::Test {
protected:
    void Frame() { world.Step(0.02); }
    World world;
    // The input system takes the backend over and hands back a reference to it, through which the
    // test goes on changing what is held. Must come after `world`.
    FakeDevices& devices = world.Service<InputSystem>().AddBackend(std::make_unique<FakeDevices>());
};

TEST_F(InputSystemTest, KeysDriveBoundAxesAndButtonsWithinOneToMinusOne) {
    struct Case {
        std::vector<KeyCode> keys;
        float direct;
        float horizontal;
    } cases[] = {
        {{KeyCode::D}, 0, 1},
        {{KeyCode::LeftArrow}, 0, -1},
        {{KeyCode::D, KeyCode::A}, 0, 0},
        {{KeyCode::D, KeyCode::RightArrow}, 0, 1},
        {{KeyCode::D}, 0.5f, 1},  // a direct value and a key add up, then clamp
        {{KeyCode::A}, 0.25f, -0.75f},
    };
    for (const Case& c : cases) {
        // Start from nothing held, or keys from the case before would add to this one.
        devices.held = {};
        for (KeyCode k : c.keys) devices.held.keys.set(std::size_t(k));
        devices.held.axes["Horizontal"] = c.direct;
        Frame();
        // 1 + 0.5 is clamped to 1, while -1 + 0.25 stays -0.75. Two keys for the same direction
        // count as 1, and opposite keys cancel to 0.
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << int(c.keys[0]) << " + " << c.direct;
    }
    // An unknown name reads as zero and is no error.
    EXPECT_EQ(Input::GetAxis("NoSuchAxis"), 0.0f);
    // An axis no key drives holds what was fed in its frame only.
    devices.held = {};
    devices.held.axes["Throttle"] = 0.5f;
    Frame();
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.5f);
    devices.held = {};
    Frame();
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    devices.held = {};
    devices.held.keys.set(std::size_t(KeyCode::F));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("ToggleFPS"));
    // F is still held, so the button stays on but is no longer newly pressed.
    Frame();
    EXPECT_TRUE(Input::GetButton("ToggleFPS"));
    EXPECT_FALSE(Input::GetButtonDown("ToggleFPS"));
    devices.held = {};
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("ToggleFPS"));
    EXPECT_FALSE(Input::GetKey(KeyCode::F));
}

TEST_F(InputSystemTest, FirstFingerActsAsThePointerAndMovesTheLookAxes) {
    devices.held.mousePosition = Vector2{10, 10};
    Frame();
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 10}));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // a first position is no movement

    devices.Finger(0, {640, 360});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The finger takes over from the mouse, which is still held at (10, 10).
    EXPECT_EQ(Input::mousePosition(), (Vector2{640, 360}));
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // the finger just landed

    devices.Finger(0, {700, 340});
    Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 6.0f);  // 60 px x 0.1, not clamped
    // 340 - 360 = -20 px, times 0.1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);

    // The fake reports the lift in one frame and then drops the contact, so the touch is seen as
    // Ended here and is gone after the next Frame.
    devices.Finger(0, {700, 340}, RawContact::State::Lifted);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    // Asking for a touch that is not there gives one with finger -1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 10}));  // the mouse is back where it was held

    devices.held.mouseButtons[1] = true;
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    // The finger acted as button 0; a real press of button 1 must not bring that back.
    EXPECT_FALSE(Input::GetMouseButton(0));
}

}  // namespace
