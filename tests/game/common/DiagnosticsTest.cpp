/*
 * Checks on-screen debug text, the version label, keyboard and pointer control of cameras, and a
 * few components that only have to load. The fixture adds an input backend to the world and keeps
 * a pointer to its state. Tests write keys, axes or pointer values there, step frames of 0.02 s,
 * and read the transforms and cameras. Held values stay in force until a test changes them, so
 * axes are cleared between the parts of a test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "game/common/DebugManager.h"
#include "game/common/DoubleCameraManager.h"
#include "game/common/KeyLook.h"
#include "game/common/OVRIgnoreRaycast.h"
#include "game/common/Stretch.h"
#include "game/common/Version.h"

using namespace engine;

namespace {

// Input held by the test for the next frames.
class HeldInput : public InputBackend {
public:
    RawInput held;
    // The whole held state is copied on each poll, so an axis or key stays down over frames
    // without being set again.
    void Poll(double, RawInput& raw) override { raw = held; }
};

class DiagnosticsTest : public ::testing::Test {
protected:
    DiagnosticsTest() {
        auto& input = world.Service<InputSystem>();
        // At 900 by 600 a third of the screen is 300 by 200 pixels, which the click positions
        // below rely on.
        Screen::Current().SetResolution(900, 600, false);
        // The input system takes ownership of the backend, so this pointer is good only as long as
        // the world lives.
        held = &input.AddBackend(std::make_unique<HeldInput>()).held;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    // A press and release of the primary pointer at a point of the screen.
    void Click(Vector2 at) {
        held->mousePosition = at;
        // Press and release each get a frame of their own, so that the input system sees both
        // changes.
        held->mouseButtons[0] = true;
        Frames(1);
        held->mouseButtons[0] = false;
        Frames(1);
    }
    void Key(KeyCode k, bool down) { held->keys[std::size_t(k)] = down; }

    World world;
    RawInput* held;
};

}  // namespace

TEST_F(DiagnosticsTest, TheDebugTextShowsTheNewestLineFirst) {
    GameObject* root = world.CreateGameObject("Debug");
    auto* text = world.CreateGameObject("Text", &root->transform())->AddComponent<ui::Text>();
    root->AddComponent<DebugManager>();
    DebugManager::addStr.clear();
    DebugManager::FixedPrint("fps 60");
    DebugManager::AddPrint("A");
    DebugManager::AddPrint("B");
    Frames(1);
    // The fixed text stands above the separator, and the added lines follow in reverse order.
    EXPECT_EQ(text->text, "fps 60\n-------\nB\nA\n");
    // Both strings are static and outlive the fixture's world, so they are emptied for the tests
    // that follow.
    DebugManager::addStr.clear();
    DebugManager::fixedStr.clear();
}

TEST_F(DiagnosticsTest, TheVersionIsWhatTheLabelShows) {
    EXPECT_EQ(Version::GetVersion(), "");
    GameObject* label = world.CreateGameObject("Version");
    label->AddComponent<ui::Text>()->text = "1.4.2";
    auto* version = label->AddComponent<Version>();
    // No frame is stepped in between: adding the component is enough to set the instance.
    EXPECT_EQ(Version::instance.get(), version);
    EXPECT_EQ(Version::GetVersion(), "1.4.2");
}

TEST_F(DiagnosticsTest, TheTwoCameraViewerMovesTurnsAndSwapsItsViews) {
    GameObject* door = world.CreateGameObject("FrontDoorCamera");
    auto* doorCamera = door->AddComponent<Camera>();
    GameObject* top = world.CreateGameObject("TopCamera");
    top->transform().SetRotation(Quaternion::FromToRotation(Vector3::up(), Vector3::forward()));  // up is +z
    top->transform().SetPosition({0, 30, 9});
    auto* topCamera = top->AddComponent<Camera>();
    auto* viewer = world.CreateGameObject("Viewer")->AddComponent<DoubleCameraManager>();
    Frames(1);
    EXPECT_EQ(viewer->currentMainCamera.get(), topCamera);
    EXPECT_EQ(topCamera->rect, Rect(0, 0, 1, 1));
    // The second view is an inset over the top right third, drawn above the main one by its
    // greater depth.
    EXPECT_EQ(doorCamera->rect, Rect(2.0f / 3, 2.0f / 3, 1.0f / 3, 1.0f / 3));
    EXPECT_EQ(doorCamera->depth, 1.0f);

    held->axes["Vertical"] = 1;
    // Each frame moves 0.2 m from z = 9, so the limit of 10 is passed after five or six frames.
    // The camera may overshoot by one step, hence the bound of 10.3.
    Frames(10);  // 10 m/s: past z 10 within the first frames, then it stays
    float stopped = top->transform().position().z;
    EXPECT_GE(stopped, 10.0f);
    EXPECT_LT(stopped, 10.3f);
    Frames(5);
    EXPECT_EQ(top->transform().position().z, stopped);
    held->axes["Vertical"] = -1;
    Frames(5);
    // Five frames back make 1 m: the limit does not hold the camera once it is told to return.
    EXPECT_NEAR(top->transform().position().z, stopped - 1.0f, 1e-3);
    held->axes.clear();

    held->axes["Horizontal"] = 1;
    Frames(50);  // 30 degrees a second
    EXPECT_NEAR(door->transform().eulerAngles().y, 30.0f, 0.05f);
    held->axes.clear();

    Click({10, 10});
    EXPECT_EQ(viewer->currentMainCamera.get(), topCamera) << "bottom-left changes nothing";
    // The inset starts at x = 600 and y = 400, so this click and the one at (700, 450) both fall
    // inside it, and each swaps the views.
    Click({890, 590});
    EXPECT_EQ(viewer->currentMainCamera.get(), doorCamera);
    EXPECT_EQ(doorCamera->rect, Rect(0, 0, 1, 1));
    EXPECT_EQ(topCamera->depth, 1.0f);
    Click({700, 450});
    EXPECT_EQ(viewer->currentMainCamera.get(), topCamera);
}

TEST_F(DiagnosticsTest, KeyLookTurnsByDegreesPerFrameAndHoldsItsBodyStill) {
    GameObject* go = world.CreateGameObject("Head");
    auto* body = go->AddComponent<Rigidbody>();
    body->useGravity = false;
    go->AddComponent<KeyLook>();
    held->axes["Horizontal"] = -0.5f;
    Frames(4);  // starts, then turns 7.5 degrees each frame
    EXPECT_TRUE(body->freezeRotation);
    // Half an axis gives 7.5 degrees a frame, and four frames turn 30 degrees to the left, which
    // reads as 330.
    EXPECT_NEAR(go->transform().eulerAngles().y, 360.0f - 30.0f, 0.01f);
}

TEST_F(DiagnosticsTest, StereoTuningMovesOrTurnsTheEyesByTheFirstHeldKey) {
    Screen::Current().SetResolution(1200, 600, false);
    GameObject* left = world.CreateGameObject("LeftEye");
    GameObject* right = world.CreateGameObject("RightEye");
    GameObject* other = world.CreateGameObject("Camera");
    // All three objects get the same components. Only the two named as eyes may move, and the
    // third is the control.
    for (GameObject* go : {left, right, other}) {
        go->AddComponent<Camera>();
        go->AddComponent<Stretch>();
    }
    Frames(1);
    EXPECT_FLOAT_EQ(left->GetComponent<Camera>()->aspect(), 2.0f);

    Key(KeyCode::T, true);
    Key(KeyCode::G, true);  // T comes first: only movement
    Frames(50);
    // 50 frames are one second, so the eyes move 0.1 a second in opposite directions.
    EXPECT_NEAR(left->transform().position().x, 0.1f, 1e-4);
    EXPECT_NEAR(right->transform().position().x, -0.1f, 1e-4);
    EXPECT_EQ(left->transform().rotation(), Quaternion::identity());
    EXPECT_EQ(other->transform().position(), Vector3());
    Key(KeyCode::T, false);
    Frames(50);  // G alone: the left eye turns right, the right eye left
    float yaw = left->transform().eulerAngles().y;
    // The turn is 0.05 degrees a second. The right eye's turn the other way reads as 359.95.
    EXPECT_NEAR(yaw, 0.05f, 1e-3);
    EXPECT_NEAR(right->transform().eulerAngles().y, 360.0f - 0.05f, 1e-3);
    EXPECT_EQ(other->transform().rotation(), Quaternion::identity());
}

TEST(DiagnosticsComponentsTest, PointerEventsPassThroughAndEmptyComponentsLoad) {
    OVRIgnoreRaycast filter;
    EXPECT_FALSE(filter.IsRaycastLocationValid({10, 10}));
    for (const char* name : {"GameManager", "ScreenShoter", "CheckIosAppBridge", "StereoTest", "OVRIgnoreRaycast"}) {
        // A name must be registered and have a maker, but no object is made here.
        const ComponentType* type = ComponentRegistry::Instance().Find(name);
        ASSERT_TRUE(type && type->make) << name;
    }
}
