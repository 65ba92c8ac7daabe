#include "tests/desktop/WindowTest.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/desktop/Screenshot.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderWorld.h"
#include "game/levels/SMFor777Incursion.h"

namespace engine {
namespace {

// Level 3 in a window, played by its right run's input script up to the aisle after the
// collision: the player turned aft between the seat rows, the emergency light strips on.
// The picture is kept beside the test run and must show the cabin, not the clear colour.
TEST_F(WindowTest, TheGroundCollisionCabinAfterTheImpact) {
    Settings::DeleteAll();
    std::ifstream in(std::string(CABINDRILL_TEST_INPUTS) + "/dm03_afatalencounter/correct.input");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = InputScript::Parse(text.str(), "correct.input", error);
    ASSERT_TRUE(script) << error;
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(*script));
    ASSERT_TRUE(world.scenes().LoadScene("DM03_AFatalEncounter"));
    // Headless up to the aisle, drawn from there.
    while (world.time().time < 76.0) world.Step(0.02);
    auto* level = SimulationManager::simulationManagerInstance.As<SMFor777Incursion>().get();
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->afterImpactSettingsTriggered);
    Picture p = Run(3);
    EXPECT_TRUE(WritePng("ground-collision-aisle.png", p.width, p.height, p.rgba, error)) << error;
    std::set<int> shades;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color c = p.At(x, y);
            shades.insert(int(c.r * 15) << 8 | int(c.g * 15) << 4 | int(c.b * 15));
        }
    EXPECT_GT(shades.size(), 8u) << "not one colour";
    const RenderSettings& settings = world.Service<RenderWorld>().settings;
    const Color clear = settings.fog ? settings.fogColor : Color{0.19f, 0.30f, 0.47f, 1};  // the renderer's
    EXPECT_GT(p.CountUnlike(clear, 0.08f, 0, 0, 1, 1), p.width * p.height / 4) << "the cabin fills the picture";
}

}  // namespace
}  // namespace engine
