/*
 * Plays the boarding tutorial scene in 20 ms frames and checks the phase, title, offered actions
 * and saved settings along the way. Input goes through a held-input backend: an axis stays set
 * until it is let go, and a button is down for a single frame. WalkToRow19 brings the player to
 * the row where the luggage is put away, and two of the tests start from there. One plays on to
 * the end, one moves the body back and forth past the row, and the third covers pausing and
 * leaving early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/interface/BoardingTutorialUserControlsA320.h"
#include "game/interface/PausePanel.h"
#include "game/runtime/RuntimeLinks.h"
#include "game/services/DunmereLogger.h"
#include "tests/game/levels/DrillFixture.h"

using namespace engine;
using Phase = BoardingTutorialUserControlsA320::BoardingTutorialPhase;

namespace {

// The tutorial scene as the menu loads it, played with held axes and buttons in 20 ms
// frames.
class TutorialTest : public ::testing::Test {
protected:
    // Settings and runtime links outlive a single test, so they are cleared before the scene
    // loads. The user is looked up after two frames, and the ASSERTs stop a test from running with
    // null controls.
    void SetUp() override {
        Settings::DeleteAll();
        RuntimeLinks::Reset();
        input = &world.Service<InputSystem>().AddBackend(std::make_unique<HeldInput>());
        world.scenes().LoadScene("DM00_Tutorial_A320");
        Frames(2);
        GameObject* user = world.Find("MaleUser");
        ASSERT_TRUE(user);
        controls = user->GetComponent<BoardingTutorialUserControlsA320>();
        ASSERT_TRUE(controls);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    // Rounds to the nearest frame; a plain cast could lose one to float error. 1.3 seconds are 65
    // frames.
    void Seconds(float s) { Frames(int(s / 0.02f + 0.5f)); }
    // Frames until the condition holds; false after `limit` seconds.
    bool Until(const std::function<bool()>& done, float limit) {
        // Returns as soon as the condition holds, without a further step, so the caller sees the
        // very frame in which it came true. The last check covers the final step.
        for (int i = 0; i < int(limit / 0.02f); ++i) {
            if (done()) return true;
            world.Step(0.02);
        }
        return done();
    }
    void Hold(const char* axis, float value) { input->axes[axis] = value; }
    void Let(const char* axis) { input->axes.erase(axis); }
    // The release frame matters: without it, a second press of the same slot would look like one
    // long hold. Only this button is released; held axes stay as they are.
    void Press(int slot) {
        std::string name = "Action" + std::to_string(slot);
        input->buttons.insert(name);
        world.Step(0.02);
        input->buttons.erase(name);
        world.Step(0.02);
    }
    Transform& Body() { return controls->transform(); }
    // Brings the angle into 0 to 360, as fmod keeps the sign: -450 becomes -90, then 270, and the
    // outer fmod leaves it at 270.
    float Yaw() {
        float y = Body().eulerAngles().y;
        return std::fmod(std::fmod(y, 360.0f) + 360.0f, 360.0f);
    }
    std::string Title() { return world.Find("TutorialTitleText")->GetComponent<ui::Text>()->text; }
    // False for an object that is not found as well as for a hidden one.
    bool Shown(const char* name) {
        GameObject* go = world.Find(name);
        return go && go->activeInHierarchy();
    }
    // The offers in their list order, separated by spaces, with the target after a colon where
    // there is one, as in "SideStep:Right SitDown". The order is therefore part of what the tests
    // check.
    std::string Offered() {
        std::string out;
        for (auto& b : controls->avaiableBehaviors) out += (out.empty() ? "" : " ") + *b->Name + (b->Target ? ":" + *b->Target : "");
        return out;
    }
    // The player walked in along the boarding bridge, turned into the aisle and stands
    // just before row 19.
    void WalkToRow19() {
        Hold("Vertical", 1);
        ASSERT_TRUE(Until([&] { return controls->currentPhase == Phase::InFrontGalley; }, 20)) << Body().position().x;
        // Walks on past the start of the galley phase until the body is in line with the aisle, or
        // the turn would leave it to one side.
        ASSERT_TRUE(Until([&] { return Body().position().x > -0.1f; }, 5));
        Let("Vertical");
        Hold("HorizontalR", 1);
        // The turn goes on while the axis is held, so it is stopped within 4 degrees of straight
        // down the aisle and not at an exact angle.
        ASSERT_TRUE(Until([&] { return std::fabs(Yaw() - 180.0f) < 4.0f; }, 10)) << Yaw();
        Let("HorizontalR");
        // Gives the phase machine a frame to take in the new heading before its phase is checked.
        Frames(1);
        EXPECT_EQ(controls->currentPhase, Phase::OnAisleBeforeSeat);
        Hold("Vertical", 1);
        ASSERT_TRUE(Until([&] { return controls->currentPhase == Phase::OnAisleNearSeat; }, 30)) << Body().position().z;
        Let("Vertical");
        Frames(10);
    }

    World world;
    // Points into the backend that the input system was given; the fixture does not own it.
    HeldInput* input = nullptr;
    // Belongs to the tutorial scene, so the tests leave it alone once the menu scene is active.
    BoardingTutorialUserControlsA320* controls = nullptr;
};

TEST_F(TutorialTest, BoardingToTheWindowSeatAndLookingOutCompletesTheLevel) {
    EXPECT_EQ(DunmereLogger::loggerInstance->levelName, "Tutorial");
    EXPECT_TRUE(Shown("MaleUser/Bip001 Pelvis/Bip001 Spine/Bip001 Spine1/Bip001 Spine2/Bip001 R Clavicle/"
                      "Bip001 R UpperArm/Bip001 R Forearm/Bip001 R Hand/LuggageHorizontal"));
    EXPECT_FALSE(Shown("LuggageOnShelf"));
    Seconds(1.3f);
    EXPECT_NEAR(Yaw(), 90.0f, 0.5f) << "the fade-in turns the body to the door";
    EXPECT_EQ(Title(), "联系飞机内的机组人员");
    EXPECT_TRUE(Shown("Move"));

    WalkToRow19();
    Seconds(1);
    EXPECT_EQ(Title(), "放下你的行李");
    EXPECT_EQ(Offered(), "PutLuggage");
    EXPECT_TRUE(Shown("BehaviorButton5"));
    EXPECT_EQ(world.Find("BehaviorButton5/Text")->GetComponent<ui::Text>()->text, "放下");
    Press(5);
    // Further input is shut out while the bag is being put away. It is enabled again by the time
    // the seat block phase is reached.
    EXPECT_FALSE(controls->interactionEnabled);
    ASSERT_TRUE(Until([&] { return controls->currentPhase == Phase::OnSeatBlock; }, 10));
    EXPECT_FALSE(controls->hasLuggage);
    EXPECT_TRUE(Shown("LuggageOnShelf"));
    EXPECT_TRUE(controls->interactionEnabled);
    Vector3 d19 = world.Find("D19")->transform().position();
    // The move to the seat ends on the placeholder itself, here within 1 cm, so the side steps
    // start from an exact place.
    EXPECT_LT(Vector3::Distance(Body().position(), d19), 0.01f);
    Frames(1);
    EXPECT_EQ(Offered(), "SideStep:Right") << "at the aisle seat only the step to the window";
    EXPECT_TRUE(Shown("Step"));

    Hold("Horizontal", 1);
    // Held just long enough to start one step, then let go; the axis must be free again before the
    // next step is asked for.
    Frames(2);
    Let("Horizontal");
    ASSERT_TRUE(Until([&] { return controls->showGUI; }, 5));
    // One step from the window means the middle seat, the only place in the row where both
    // directions are offered.
    EXPECT_EQ(controls->stepsToSeat, 1);
    Frames(1);
    EXPECT_EQ(Offered(), "SideStep:Right SideStep:Left");
    Hold("Horizontal", 1);
    Frames(2);
    Let("Horizontal");
    ASSERT_TRUE(Until([&] { return controls->currentPhase == Phase::OnRightSeat && controls->showGUI; }, 5));
    EXPECT_LT(Vector3::Distance(Body().position(), world.Find("F19")->transform().position()), 0.01f);
    Frames(1);
    EXPECT_EQ(Offered(), "SideStep:Left SitDown");

    Press(1);
    ASSERT_TRUE(Until([&] { return controls->currentPhase == Phase::Seated && controls->showGUI; }, 10));
    Frames(1);
    EXPECT_EQ(Offered(), "StandUp FastenSeatBelt");
    // Sitting down is not enough: the tutorial counts as played only once the belt is fastened,
    // which is before the look out of the window completes it.
    EXPECT_EQ(Settings::GetInt("TutorialPlayed", 0), 0);
    Press(2);
    ASSERT_TRUE(Until([&] { return controls->currentPhase == Phase::End; }, 10));
    EXPECT_EQ(Settings::GetInt("TutorialPlayed", 0), 1) << "written when the belt is fastened";
    Seconds(1);
    EXPECT_EQ(Title(), "看看窗外以完成");

    // The window is to the right: look there.
    Hold("HorizontalR", 1);
    ASSERT_TRUE(Until([&] { return controls->completed; }, 5));
    Let("HorizontalR");
    ASSERT_TRUE(Until([&] { return world.scenes().GetActiveScene()->name() == "DM_Menu_Mobile"; }, 3));
    EXPECT_FALSE(Settings::GetString("LV0BestScoreWings", "").empty()) << "saved as a completed session";
}

// The row's offers and titles as the player walks past row 19 and back.
TEST_F(TutorialTest, WalkingPastTheRowAndBackChangesTheAsk) {
    WalkToRow19();
    // The distances below are measured from this placeholder. The player walks towards smaller z,
    // so a negative dz is past the row.
    const float rowZ = world.Find("SeatPlaceholderOnAisle")->transform().position().z;
    EXPECT_EQ(Offered(), "PutLuggage");
    struct Case {
        float dz;
        Phase phase;
        const char* offered;
    };
    // In order: each step starts where the one before left the phase machine.
    const Case cases[] = {{-0.5f, Phase::OnAisleNearSeat, "PutLuggage"},
                          {-1.2f, Phase::OnAisleAfterSeat, ""},
                          {-0.6f, Phase::OnAisleAfterSeat, ""},
                          {-0.3f, Phase::OnAisleNearSeat, "PutLuggage"},
                          {0.9f, Phase::OnAisleNearSeat, "PutLuggage"},
                          {1.2f, Phase::OnAisleBeforeSeat, ""}};
    // The borders depend on where the player comes from. Walking on, -0.5 still counts as near the
    // seat, but after going beyond the row -0.6 is still past it and only -0.3 is near again. On
    // the other side 0.9 is near and 1.2 is before the row. Reordering the cases would change the
    // expected phases.
    for (const Case& c : cases) {
        Vector3 at = Body().position();
        at.z = rowZ + c.dz;
        // Only z changes, so the body stays on the aisle at the same height.
        Body().SetPosition(at);
        Frames(2);  // the phase changes, then the new phase makes its offers
        EXPECT_EQ(controls->currentPhase, c.phase) << "dz " << c.dz;
        EXPECT_EQ(Offered(), c.offered) << "dz " << c.dz;
    }
    Seconds(1);
    EXPECT_EQ(Title(), "到达机组人员显示的座位");
}

TEST_F(TutorialTest, TheBackKeyPausesAndResumesAndTheExitSavesAnUnfinishedSession) {
    Seconds(1.5f);
    PausePanel* pause = world.Find("PausePanel")->GetComponent<PausePanel>();
    // Escape is down for one frame and up for the next, so the second press below is a new one and
    // resumes the game instead of prolonging the pause.
    input->keys.insert(KeyCode::Escape);
    Frames(1);
    input->keys.clear();
    Frames(1);
    EXPECT_TRUE(pause->paused);
    EXPECT_TRUE(Shown("PauseMenu"));
    input->keys.insert(KeyCode::Escape);
    Frames(1);
    input->keys.clear();
    Frames(1);
    EXPECT_FALSE(pause->paused);

    controls->ReturnToMenu();
    // The second call comes with no frame in between, while the first exit is still under way. It
    // must not keep the menu from loading.
    controls->ReturnToMenu();
    ASSERT_TRUE(Until([&] { return world.scenes().GetActiveScene()->name() == "DM_Menu_Mobile"; }, 3));
    EXPECT_TRUE(Settings::GetString("LV0BestScoreWings", "").empty()) << "an abandoned tutorial earns nothing";
}

}  // namespace
