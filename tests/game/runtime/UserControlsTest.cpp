/*
 * Drives the user's body through UserControls and checks sensitivity, locking, camera handover,
 * seat row transitions and walking. The fixture builds the pause button, the camera and a chain of
 * bones by name before it adds the controls. Input comes from a pointer backend whose buttons the
 * test sets, and time passes only when the test steps the world.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Settings.h"
#include "engine/physics/Collider.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputSystem.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

using engine::Vector3;

// Holds the pointer buttons the test asks for.
class HeldPointer : public engine::InputBackend {
public:
    std::array<bool, 3> buttons{};
    // Writes the buttons on each poll, so a button counts as held until the test changes the
    // array.
    void Poll(double, engine::RawInput& raw) override { raw.mouseButtons = buttons; }
};

class UserControlsTest : public ::testing::Test {
protected:
    UserControlsTest() {
        // Settings outlive a single test, so they are cleared to keep one test from changing the
        // next.
        engine::Settings::DeleteAll();
        pause = w.world.CreateGameObject("PauseButton");
        body = w.world.CreateGameObject("MaleUser");
        animator = body->AddComponent<engine::Animator>("Animation/Player");
        engine::GameObject* cameraParent = w.world.CreateGameObject("UserCameraParent", &body->transform());
        w.world.CreateGameObject("UserCamera", &cameraParent->transform());
        engine::Transform* t = &body->transform();
        // Each bone is made as a child of the one before, so t ends at "CameraPlaceHolder", which
        // serves as the head.
        for (const char* bone : {"Bip001 Pelvis", "Bip001 Spine", "Bip001 Spine1", "Bip001 Spine2", "Bip001 Neck",
                                 "CameraPlaceHolder"})
            t = &w.world.CreateGameObject(bone, t)->transform();
        head = &t->gameObject();
        head->transform().SetPosition({0, 1.7f, 0});
        // The head is turned 90 degrees from the camera, which gives the handover an angle to
        // close.
        head->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
        controls = body->AddComponent<UserControls>();
    }
    engine::GameObject* CameraParent() { return &body->transform().FindDirectChild("UserCameraParent")->gameObject(); }

    RuntimeWorld w;
    engine::GameObject* pause;
    engine::GameObject* body;
    engine::GameObject* head;
    engine::Animator* animator;
    UserControls* controls;
};

TEST_F(UserControlsTest, SensitivityFollowsTheSettings) {
    // The sensitivity is 40 plus 0.8 times the setting, so 50 gives 80 and 100 gives 120.
    // Inverting changes the sign of the vertical axis alone.
    struct Case {
        int setting;
        const char* invertVertical;
        float x, y;
    } cases[] = {{50, "No", 80, 80}, {0, "No", 40, 40}, {100, "No", 120, 120}, {50, "Yes", 80, -80}};
    for (auto& c : cases) {
        engine::Settings::SetInt("IntSensitivity", c.setting);
        engine::Settings::SetString("InvertVerticalAxis", c.invertVertical);
        controls->UpdateSensitivity();
        EXPECT_FLOAT_EQ(controls->rXSensitivity, c.x) << c.setting;
        EXPECT_FLOAT_EQ(controls->rYSensitivity, c.y) << c.setting;
    }
}

// Two calls of DisableInteraction are undone by a single EnableInteraction, so callers cannot
// count on their own lock outlasting another's release.
TEST_F(UserControlsTest, LocksDoNotNestAndWorkBeforeTheStart) {
    controls->DisableInteraction(false);  // before any start step
    EXPECT_FALSE(controls->interactionEnabled);
    w.Step();
    controls->DisableInteraction(true);
    controls->DisableInteraction(false);
    EXPECT_FALSE(pause->activeSelf());
    controls->EnableInteraction();
    EXPECT_TRUE(controls->interactionEnabled);
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(controls->forceHeadRotation);
}

TEST_F(UserControlsTest, LockedTheCameraIsHandedToTheHeadOverFourFifthsOfASecond) {
    w.Step();
    controls->DisableInteraction(false);
    // 20 frames are 0.4 s, half of the handover, so about half of the 90 degrees should be left.
    // The bounds are wide because the turn need not be even.
    w.Step(20);
    float halfway = engine::Quaternion::Angle(CameraParent()->transform().rotation(), head->transform().rotation());
    EXPECT_GT(halfway, 30.0f);
    EXPECT_LT(halfway, 60.0f);
    // 41 frames in all, 0.82 s, just past the end.
    w.Step(21);
    EXPECT_LT(engine::Quaternion::Angle(CameraParent()->transform().rotation(), head->transform().rotation()), 0.1f);
    EXPECT_EQ(CameraParent()->transform().position(), Vector3(0, 1.7f, 0)) << "the camera rides on the head";
}

TEST_F(UserControlsTest, TransitionsOfTheSeatRowAreRecognisedByName) {
    animator->SetBool("Seated", false);  // stays in "Idle" between the steps
    w.Step();
    animator->Play("SeatRow.StepOnLeftAisleFrontFacing");
    bool seen = false;
    // The transition begins at some point while the state plays, so each frame is checked until it
    // shows, for at most 1.2 s.
    for (int i = 0; i < 60 && !seen; ++i) {
        w.Step();
        seen = controls->IsSeatBlockToAisleTransition();
        EXPECT_FALSE(controls->IsAisleToSeatBlockTransition());
    }
    EXPECT_TRUE(seen);
    w.Step(30);
    EXPECT_FALSE(controls->IsSeatBlockToAisleTransition()) << "false once no transition runs";
    // The fade takes 0.2 s, so one frame later it is still running and can be recognised.
    animator->CrossFade("SeatRow.StepOnRightSeatBlockBackFacing", 0.2f);
    w.Step();
    EXPECT_TRUE(controls->IsAisleToSeatBlockTransition());
    EXPECT_FALSE(controls->IsSeatBlockToOverwingExitTransition());
}

TEST_F(UserControlsTest, WalkingSpeedsUpToItsLimitAndStopsAtAPerson) {
    // The input system owns the backend; the reference stays for setting its buttons.
    auto& pointer = w.world.Service<engine::InputSystem>().AddBackend(std::make_unique<HeldPointer>());
    animator->SetBool("OnSeatBlock", false);
    animator->SetBool("Seated", false);
    w.Step();
    pointer.buttons[1] = true;
    w.Step();
    EXPECT_FLOAT_EQ(controls->currentSpeed, 0.77f);
    // Four seconds are enough to reach the limit of 3.4. Releasing the button then drops the speed
    // to 0 in one frame, with no slowing down.
    w.Step(200);
    EXPECT_FLOAT_EQ(controls->currentSpeed, 3.4f);
    pointer.buttons[1] = false;
    w.Step();
    EXPECT_EQ(controls->currentSpeed, 0.0f);
    w.Step(50);  // the body comes to a halt

    // The box stands 0.2 ahead at a height of 1.25, turned like the body. It is 0.1 deep, so its
    // near face is 0.15 away, and walking must not start although the button is held.
    engine::GameObject* someone = w.world.CreateGameObject("Someone");
    someone->SetLayer(engine::Layers::NameToLayer("Person"));
    someone->transform().SetPosition(body->transform().position() + body->transform().forward() * 0.2f +
                                     Vector3(0, 1.25f, 0));
    someone->transform().SetRotation(body->transform().rotation());
    someone->AddComponent<engine::BoxCollider>()->size = {1, 1, 0.1f};
    pointer.buttons[1] = true;
    w.Step(2);
    EXPECT_EQ(controls->currentSpeed, 0.0f);
}

}  // namespace
