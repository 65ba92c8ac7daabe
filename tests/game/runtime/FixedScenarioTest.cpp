/*
 * Runs the scripted-level manager in a bare world and checks how a level starts and ends. The
 * fixture wires a user, the manager and an action image together and steps one frame, so each test
 * begins with the simulation already started. From there the user's scenarioCompleted flag drives
 * the ending: the manager notices it in a frame, stops the simulation clock and later asks for the
 * debriefing scene.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/runtime/SimulationManagerForDunmere.h"
#include "game/runtime/UserControls.h"
#include "game/runtime/UserPassenger.h"
#include "tests/game/runtime/RuntimeFixture.h"

namespace {

// The scripted-level manager on a scene of its own: no scenario, no logger, no screen fade.
class FixedScenarioTest : public ::testing::Test {
protected:
    FixedScenarioTest() {
        // RuntimeLinks holds global hooks. They are cleared before and after each test, because a
        // hook set by a test captures that test's local variables.
        RuntimeLinks::Reset();
        engine::GameObject* body = world.CreateGameObject("MaleUser");
        controls = body->AddComponent<UserControls>();
        user = body->AddComponent<UserPassenger>();
        engine::GameObject* go = world.CreateGameObject("Managers");
        sm = go->AddComponent<SimulationManagerForDunmere>();
        go->AddComponent<BehaviorManager>();
        sm->userPassenger = user;
        image = world.CreateGameObject("ActionImage")->AddComponent<engine::ui::Image>();
        sm->actionImg = image;
        world.Step(0.02);
    }
    ~FixedScenarioTest() override { RuntimeLinks::Reset(); }
    // The name given to the sprite is what the manager goes by when the control is clicked.
    void Show(const std::string& picture) { image->sprite = std::make_shared<engine::Sprite>(picture); }
    bool DebriefingAsked() const {
        // The const_cast is needed because scenes() is not callable on a const world; the list is
        // merely searched.
        auto& asked = const_cast<engine::World&>(world).scenes().loadRequests();
        return std::find(asked.begin(), asked.end(), "DM_Debriefing_Mobile") != asked.end();
    }

    engine::World world;
    UserControls* controls;
    UserPassenger* user;
    SimulationManagerForDunmere* sm;
    engine::ui::Image* image;
};

TEST_F(FixedScenarioTest, TheFirstFrameStartsTheSimulationAndTakesThePlayersControls) {
    EXPECT_TRUE(sm->simulationStarted);
    EXPECT_EQ(sm->dunmereUserControls.get(), controls);
    EXPECT_EQ(sm->currentLanguage, "English");
}

TEST_F(FixedScenarioTest, CompletionWaitsForARunningClockAndEndsTheLevelOnce) {
    // While the clock stands still the completed flag is left waiting, and the two frames below
    // must not start the ending.
    sm->simulationClockSpeed = 0.0f;  // a fatal error's sequence holds the clock
    user->scenarioCompleted = true;
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(sm->simulationClockSpeed, 0.0f);
    sm->simulationClockSpeed = 1.0f;
    world.Step(0.02);
    EXPECT_EQ(sm->simulationClockSpeed, 0.0f) << "the level ends";
    // 54 frames of 0.02 s make 1.08 s, just short of the delay; the next frame reaches 1.10 s. The
    // simulation clock is at 0 meanwhile, so the delay does not depend on it.
    for (int i = 0; i < 54; ++i) world.Step(0.02);
    EXPECT_FALSE(DebriefingAsked());
    world.Step(0.02);
    EXPECT_TRUE(DebriefingAsked()) << "1.1 s after the end";
    // The ending must not ask again in later frames while the flag is still set.
    EXPECT_EQ(world.scenes().loadRequests().size(), 1u);
}

TEST_F(FixedScenarioTest, TheOnScreenControlEndsTheLevelOrPressesButtonThree) {
    std::vector<int> pressed;
    RuntimeLinks::pressActionButton = [&](UserControls& c, int slot) {
        EXPECT_EQ(&c, controls);
        pressed.push_back(slot);
    };
    // Two pictures press slot 3 and the unknown one does nothing, hence two entries for three
    // clicks. "Exit" presses no button but sets the completed flag, and the clock stops in the
    // next frame.
    for (const char* picture : {"SeatBrace", "SitDown", "Other"}) {
        Show(picture);
        sm->OnClickLeftOrRight();
    }
    EXPECT_EQ(pressed, (std::vector<int>{3, 3}));
    EXPECT_FALSE(user->scenarioCompleted);
    Show("Exit");
    sm->OnClickLeftOrRight();
    EXPECT_TRUE(user->scenarioCompleted);
    world.Step(0.02);
    EXPECT_EQ(sm->simulationClockSpeed, 0.0f);
}

}  // namespace
