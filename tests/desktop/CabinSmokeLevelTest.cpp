#include "tests/desktop/WindowTest.h"

#include <set>

#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "game/levels/SMForERJ145CabinSmoke.h"

namespace engine {
namespace {

// Level 6 from the player's seat half a minute in: the masks down, the smoke coming from the
// front of the cabin, the screen faded in. The frame shows the cabin, not the clear colour.
TEST_F(WindowTest, TheCabinSmokeLevelFromThePlayersSeat) {
    Settings::DeleteAll();
    ASSERT_TRUE(world.scenes().LoadScene("DM06_CabinSmoke"));
    for (int i = 0; i < 1500; ++i) world.Step(0.02);  // undrawn: only the last frames matter
    auto* level = SimulationManager::simulationManagerInstance.As<SMForERJ145CabinSmoke>().get();
    ASSERT_TRUE(level);
    ASSERT_TRUE(level->masksTriggered);
    Picture p = Run(3);
    std::set<int> shades;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color c = p.At(x, y);
            shades.insert(int(c.r * 15) << 8 | int(c.g * 15) << 4 | int(c.b * 15));
        }
    EXPECT_GT(shades.size(), 8u) << "a blank frame";
    EXPECT_GT(p.CountUnlike(p.At(0, 0), 0.1f, 0, 0, 1, 1), p.width * p.height / 10) << "one colour throughout";
}

}  // namespace
}  // namespace engine
