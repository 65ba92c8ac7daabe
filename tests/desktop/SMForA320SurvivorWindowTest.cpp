#include "tests/desktop/WindowTest.h"

#include <filesystem>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderWorld.h"
#include "game/effects/Fire.h"
#include "game/levels/SMForA320Survivor.h"
#include "game/runtime/UserPassenger.h"

namespace engine {
namespace {

// Level 4 in a window just after the crash: from the player's seat the cabin, the flames at
// the front and the emergency light strips; the frame is written as a screenshot.
TEST_F(WindowTest, TheCrashLandingAfterTheImpact) {
    ASSERT_TRUE(world.scenes().LoadScene("DM04_Survivor"));
    world.Step(0.02);
    auto* level = SimulationManager::simulationManagerInstance.As<SMForA320Survivor>().get();
    ASSERT_TRUE(level);
    UserPassenger* user = level->userPassenger.get();
    ASSERT_TRUE(user);
    // The player does as told, so that no death sequence covers the view.
    user->oxygenMask = world.Find("PlaneAndPlaceholders/OxygenMasks/OxygenMask (C12)");
    user->hasSeatBeltFastened = user->isBracing = true;
    while (level->LevelTime() < 63.0) world.Step(0.02);
    user->isBracing = false;
    bool burning = false;
    for (Fire* fire : world.FindObjectsOfType<Fire>()) burning = burning || fire->GetUsedIntensity() > 0.0f;
    EXPECT_TRUE(burning);

    Picture p = Run(3);
    auto file = std::filesystem::temp_directory_path() / "cabindrill-dm04-after-impact.png";
    std::string error;
    ASSERT_TRUE(session->SaveScreenshot(file, error)) << error;
    EXPECT_TRUE(std::filesystem::file_size(file) > 0);

    std::set<int> shades;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color c = p.At(x, y);
            shades.insert(int(c.r * 15) << 8 | int(c.g * 15) << 4 | int(c.b * 15));
        }
    EXPECT_GT(shades.size(), 12u) << "more than the clear colour";
    const RenderSettings& settings = world.Service<RenderWorld>().settings;
    Color clear = settings.fog ? settings.fogColor : Color{0.19f, 0.30f, 0.47f, 1};  // the renderer's own
    EXPECT_GT(p.CountUnlike(clear, 0.05f, 0, 0, 1, 1), p.width * p.height / 2);
}

}  // namespace
}  // namespace engine
