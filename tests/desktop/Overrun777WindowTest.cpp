// Level 1 (scene "DM01_Overrun_777") in a window: its correct play-through from the scripted
// input of the end-to-end test, stepped without drawing up to the wing exit, then drawn as
// the player faces the open door 3R with its crew member calling, and again out on the wing.
#include "tests/desktop/WindowTest.h"

#include <filesystem>
#include <set>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/desktop/Screenshot.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/levels/SMFor777OverrunDM5.h"
#include "game/runtime/UserPassenger.h"

namespace engine {
namespace {

TEST_F(WindowTest, TheOverrunLevelAtTheWingExitAfterTheImpact) {
    Settings::DeleteAll();
    std::string error;
    auto script = InputScript::Load(
        Resources::Root() / ".." / "tests" / "e2e" / "inputs" / "dm01_overrun_777" / "correct.input", error);
    ASSERT_TRUE(script) << error;
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(*script));
    ASSERT_TRUE(world.scenes().LoadScene("DM01_Overrun_777"));
    world.Step(0.02);
    auto* level = SimulationManager::simulationManagerInstance.As<SMFor777OverrunDM5>().get();
    ASSERT_TRUE(level);
    // The player has turned to the open exit 3R (the script's turn ends at 113.32 s).
    while (Time::timeAsDouble() < 113.5) world.Step(0.02);
    ASSERT_TRUE(level->afterImpactSettingsTriggered);
    ASSERT_TRUE(level->userAtFrontDoorsTriggered);
    ASSERT_TRUE(level->userPassenger->chosenExit.empty());

    Picture p = Run(3);
    ASSERT_TRUE(WritePng(std::filesystem::temp_directory_path() / "cabindrill-overrun-wing-exit.png", p.width,
                         p.height, p.rgba, error))
        << error;
    std::set<int> shades;
    for (std::size_t i = 0; i + 2 < p.rgba.size(); i += 4)
        shades.insert((p.rgba[i] >> 4) << 8 | (p.rgba[i + 1] >> 4) << 4 | p.rgba[i + 2] >> 4);
    EXPECT_GT(shades.size(), 8u) << "not blank";
    // Far more than the clear colour: the cabin fills the view.
    const Color clear{0.19f, 0.30f, 0.47f, 1};
    EXPECT_GT(p.CountUnlike(clear, 0.08f, 0, 0, 1, 1), p.width * p.height / 2);

    // Out on the wing, turned aft along it towards the slide (the turn ends at 118.82 s).
    while (Time::timeAsDouble() < 118.9) world.Step(0.02);
    ASSERT_EQ(level->userPassenger->chosenExit, "3R");
    Picture wing = Run(3);
    ASSERT_TRUE(WritePng(std::filesystem::temp_directory_path() / "cabindrill-overrun-on-the-wing.png", wing.width,
                         wing.height, wing.rgba, error))
        << error;
    EXPECT_GT(wing.ChangedFrom(p), wing.width * wing.height / 4);
}

}  // namespace
}  // namespace engine
