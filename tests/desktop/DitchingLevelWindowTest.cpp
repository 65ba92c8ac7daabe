#include "tests/desktop/WindowTest.h"

#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/levels/SMForA320UnplannedDitchingDM6bis.h"
#include "game/runtime/UserPassenger.h"

namespace engine {
namespace {

// Level 2 in the window: the player's own view just after stepping into the aisle, the
// ditching over, the emergency strips on and the crowd turning to the overwing exits. The
// frame and its screenshot show the cabin, not the clear colour.
TEST_F(WindowTest, TheDitchedCabinFromThePlayersAisle) {
    Settings::DeleteAll();
    std::string error;
    auto script = InputScript::Load(
        Resources::Root().parent_path() / "tests/e2e/inputs/dm02_unplannedditching_a320/correct.input", error);
    ASSERT_TRUE(script) << error;
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(*script));
    ASSERT_TRUE(world.scenes().LoadScene("DM02_UnplannedDitching_A320"));
    // Headless up to the moment; drawn from there.
    while (world.time().time < 101.5) world.Step(0.02);
    auto* level = World::Current().FindObjectOfType<SMForA320UnplannedDitchingDM6bis>();
    ASSERT_TRUE(level && level->waterActivationTriggered);
    ASSERT_TRUE(level->userPassenger && !level->userPassenger->currentSeat);

    Picture p = Run(3);
    // Beside the test, not in the shared temporary folder, which others may be clearing.
    auto file = std::filesystem::current_path() / "cabindrill-ditching-aisle.png";
    ASSERT_TRUE(session->SaveScreenshot(file, error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 1000u);

    // No one colour (the clear colour above all) fills the frame; the cabin shows many.
    Picture::Shades shades = p.ShadesOf(4);
    EXPECT_GT(shades.count, 8u) << "a flat picture";
    EXPECT_LT(shades.commonest, 0.6f) << "mostly one colour";
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace engine
