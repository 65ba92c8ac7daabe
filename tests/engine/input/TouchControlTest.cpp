/*
 * Drives the on-screen stick and look pad with fake fingers and reads the axes they feed. The
 * constructor gives the stick its rectangle; after that a test moves a finger, runs a Frame and
 * compares Input's axes with the offset or movement expected. A finger stays down in the fake
 * until it is lifted, so a later call with the same id is a drag and not a new touch.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/MobileJoystick.h"
#include "engine/input/TouchPad.h"
#include "tests/engine/input/FakeDevices.h"

using namespace engine;
using State = RawContact::State;

namespace {

class TouchControlTest : public ::testing::Test {
protected:
    TouchControlTest() {
        stick->SetRect({100, 100}, {200, 200});  // centre (200, 200), full deflection at 100 px
    }
    void Frame() { world.Step(0.02); }
    Vector2 Axes() const { return {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")}; }

    World world;
    FakeDevices& devices = world.Service<InputSystem>().AddBackend(std::make_unique<FakeDevices>());
    // Built after `world` and before the constructor body, which already sets its rectangle.
    MobileJoystick* stick = world.CreateGameObject("MoveStick")->AddComponent<MobileJoystick>();
};

TEST_F(TouchControlTest, StickGivesTheFingersOffsetFromItsCentre) {
    struct Case {
        Vector2 finger, axes;
    } drag[] = {
        {{250, 200}, {0.5f, 0}},   // began inside
        {{200, 120}, {0, -0.8f}},
        {{500, 400}, {1, 1}},      // dragged out of the rectangle: still held, clamped
        {{150, 150}, {-0.5f, -0.5f}},
    };
    // Finger 0 stays down through the table, so only the first row is a touch and the rest are
    // drags. Each axis is the offset from (200, 200) over 100 px: y 120 gives -0.8, and x 500
    // would give 3 but is clamped to 1.
    for (const Case& c : drag) {
        devices.Finger(0, c.finger);
        Frame();
        EXPECT_EQ(Axes(), c.axes) << c.finger.x << "," << c.finger.y;
        EXPECT_EQ(stick->value(), c.axes);
    }
    devices.Finger(0, {150, 150}, State::Lifted);
    Frame();
    EXPECT_EQ(Axes(), (Vector2{}));
    EXPECT_FALSE(stick->isHeld());

    // The set range replaces the one taken from the rectangle: 10 px over 25 gives 0.4.
    stick->SetMovementRange(25);
    devices.Finger(1, {210, 190});
    Frame();
    EXPECT_EQ(Axes(), (Vector2{0.4f, -0.4f}));
}

TEST_F(TouchControlTest, OnlyATouchBeginningInsideIsTakenAndSwitchingOffLetsGo) {
    devices.Finger(0, {50, 50});  // outside
    Frame();
    devices.Finger(0, {250, 250});  // slides in: it did not begin there
    Frame();
    EXPECT_EQ(Axes(), (Vector2{}));

    auto* other = world.CreateGameObject("SecondStick")->AddComponent<MobileJoystick>();
    other->SetRect({100, 100}, {200, 200});
    other->SetAxes("HorizontalR", "VerticalR");
    // One pixel inside the right edge, which lies at 100 + 200. Both sticks cover this point, and
    // only the first one takes the finger.
    devices.Finger(1, {300 - 1, 200});
    Frame();
    EXPECT_TRUE(stick->isHeld());
    EXPECT_FALSE(other->isHeld());  // the same finger is not shared
    EXPECT_EQ(Input::GetAxis("HorizontalR"), 0.0f);
    // The first stick still holds finger 1, so this one goes to the second. It lands on the left
    // edge, which counts as inside and is full deflection: (100 - 200) / 100 = -1.
    devices.Finger(2, {100, 200});
    Frame();
    EXPECT_TRUE(other->isHeld());
    EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalR"), -1.0f);

    stick->SetEnabled(false);
    Frame();
    EXPECT_FALSE(stick->isHeld());
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    // Finger 1 has been down all along, so the stick sees no new touch when it is switched on
    // again.
    stick->SetEnabled(true);
    Frame();
    EXPECT_FALSE(stick->isHeld());  // finger 1 must lift and touch again
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(TouchControlTest, LookPadFeedsTheFingersMovementEachFrame) {
    stick->SetEnabled(false);
    auto* pad = world.CreateGameObject("LookArea")->AddComponent<TouchPad>();
    pad->SetRect({640, 0}, {640, 720});
    pad->SetSensitivity(0.02f);
    devices.Finger(0, {900, 300});
    Frame();
    // Landing is no movement, wherever on the pad the finger comes down.
    EXPECT_EQ(Input::GetAxis("HorizontalR"), 0.0f);
    devices.Finger(0, {925, 290});
    Frame();
    // 25 px x 0.02 = 0.5, and below -10 px x 0.02 = -0.2. The pad gives the movement since the
    // last frame, not the offset from a centre as the stick does.
    EXPECT_FLOAT_EQ(Input::GetAxis("HorizontalR"), 0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("VerticalR"), -0.2f);
    Frame();  // held still
    EXPECT_EQ(Input::GetAxis("HorizontalR"), 0.0f);
}

}  // namespace
