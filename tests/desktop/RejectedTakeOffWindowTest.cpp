#include "tests/desktop/WindowTest.h"

#include <set>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/desktop/Screenshot.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/runtime/Passenger.h"

namespace engine {
namespace {

// Level 5 in a window, played by the clean run's script up to the moment the first luggage
// carrier blocks the aisle with his bag after the stop: the cabin under its emergency lights
// seen from the aisle, the carrier ahead, the action bar offering the warning.
TEST_F(WindowTest, TheRejectedTakeOffsFirstCarrierInTheAisle) {
    Settings::DeleteAll();
    std::string error;
    auto script = InputScript::Load(Resources::Root().parent_path() / "tests/e2e/inputs/dm05_rejectedtakeoff/correct.input",
                                    error);
    ASSERT_TRUE(script) << error;
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(*script));
    ASSERT_TRUE(world.scenes().LoadScene("DM05_RejectedTakeOff"));
    world.Step(0.02);
    auto* carrier = world.Find("Luggager 14C")->GetComponent<Passenger>();
    ASSERT_TRUE(carrier);
    // Undrawn up to the moment the carrier has his bag, then drawn.
    while (!carrier->hasLuggage && world.time().time < 100) world.Step(0.02);
    ASSERT_TRUE(carrier->hasLuggage) << "the carrier holds his bag";
    Picture p = Run(5);
    EXPECT_TRUE(WritePng("dm05-first-carrier.png", p.width, p.height, p.rgba, error)) << error;
    // More than the clear colour: many shades, and most of the frame unlike its corner.
    std::set<int> shades;
    for (int y = 0; y < p.height; y += 2)
        for (int x = 0; x < p.width; x += 2) {
            Color c = p.At(x, y);
            shades.insert(int(c.r * 15) << 8 | int(c.g * 15) << 4 | int(c.b * 15));
        }
    EXPECT_GT(shades.size(), 20u);
    EXPECT_GT(p.CountUnlike(p.At(1, 1), 0.1f, 0, 0, 1, 1), p.width * p.height / 4);
}

}  // namespace
}  // namespace engine
