#include "tests/desktop/WindowTest.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/levels/SMForA320UnplannedDitchingDM6bis.h"
#include "game/runtime/UserPassenger.h"

namespace engine {
namespace {

// The level played by its correct run, headless up to `seconds` (drawn from there).
SMForA320UnplannedDitchingDM6bis* PlayUntil(World& world, double seconds) {
    Settings::DeleteAll();
    std::string error;
    auto script = InputScript::Load(
        Resources::Root().parent_path() / "tests/e2e/inputs/dm02_unplannedditching_a320/correct.input", error);
    if (!script) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    world.Service<InputSystem>().AddBackend(std::make_unique<ScriptedInput>(*script));
    if (!world.scenes().LoadScene("DM02_UnplannedDitching_A320")) return nullptr;
    while (world.time().time < seconds) world.Step(0.02);
    return World::Current().FindObjectOfType<SMForA320UnplannedDitchingDM6bis>();
}

// Level 2 in the window: the player's own view just after stepping into the aisle, the
// ditching over, the emergency strips on and the crowd turning to the overwing exits. The
// frame and its screenshot show the cabin, not the clear colour.
TEST_F(WindowTest, TheDitchedCabinFromThePlayersAisle) {
    auto* level = PlayUntil(world, 101.5);
    ASSERT_TRUE(level && level->waterActivationTriggered);
    ASSERT_TRUE(level->userPassenger && !level->userPassenger->currentSeat);

    Picture p = Run(3);
    std::string error;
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

// Level 2 in the window, belted in the player's seat and looking down: the seat's cushion
// lies under the belt. The rest of the player's block is empty; an occupied place
// (its sitter parented to it) was once no seat, so the belt hung over the floor.
TEST_F(WindowTest, ThePlayersOwnSeatUnderTheBelt) {
    auto* level = PlayUntil(world, 30);  // belted, and long before the brace
    ASSERT_TRUE(level && level->userPassenger);
    const UserPassenger& user = *level->userPassenger;
    ASSERT_TRUE(user.isSeated && user.hasSeatBeltFastened && user.currentSeat);
    ASSERT_EQ(user.currentSeat->gameObject->name(), "D25");
    // The block in red, to tell its cushions from the blue seats and the grey floor.
    GameObject* block = world.Find("PlaneAndPlaceholders/Seats/Right/A320_Seats_25");
    ASSERT_NE(block, nullptr);
    block->GetComponent<MeshRenderer>()->sharedMaterial()->SetColor("_Color", {1, 0, 0, 1});
    // The eye stays where the seat puts it; only the camera tilts, to the lap.
    GameObject* camera = world.Find("MaleUser/UserCameraParent/UserCamera");
    ASSERT_NE(camera, nullptr);
    camera->transform().SetLocalRotation(Quaternion::Euler(80, 0, 0));
    // The button bar would cover the lap.
    GameObject* canvas = world.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    canvas->SetActive(false);

    Picture p = Run(3);
    if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
        std::string error;
        session->SaveScreenshot(std::string(dir) + "/ditching-own-seat.png", error);
    }
    // The share of a region (in shares of the frame) whose pixels pass `test`.
    auto share = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0, all = 0;
        for (int y = int(y0 * float(p.height)); y < int(y1 * float(p.height)); ++y)
            for (int x = int(x0 * float(p.width)); x < int(x1 * float(p.width)); ++x, ++all) n += test(p.At(x, y));
        return float(n) / float(all);
    };
    auto red = [](Color c) { return c.r > 0.08f && c.r > 3 * std::max(c.g, c.b); };
    auto grey = [](Color c) { return c.r > 0.06f && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.03f; };
    // The belt runs across the middle of the frame; the cushion fills the frame under both its halves.
    EXPECT_GT(share(0.4f, 0.55f, 0.62f, 0.6f, grey), 0.2f) << "the belt";
    EXPECT_GT(share(0.4f, 0.62f, 0.48f, 0.9f, red), 0.9f) << "the cushion under the belt's left half";
    EXPECT_GT(share(0.52f, 0.62f, 0.6f, 0.9f, red), 0.9f) << "the cushion under the belt's right half";
}

// Level 2 in the window at its engine explosion, seen from ahead of the right wing: the
// blast bursts out of the engine the wing carries. With the blast and its light put out,
// the engine (not the sea beyond it) fills the view round the explosion's place.
TEST_F(WindowTest, TheEngineExplodesWhereTheEngineIs) {
    auto* level = PlayUntil(world, 19.9);
    ASSERT_TRUE(level && !level->explosionTriggered);
    GameObject* explosion = world.Find("EngineExplosion");
    ASSERT_NE(explosion, nullptr);
    const Vector3 at = explosion->transform().position();
    GameObject* eye = world.Find("MaleUser/UserCameraParent/UserCamera");
    ASSERT_NE(eye, nullptr);
    const Vector3 from = at + Vector3{3.5f, 1.2f, 7};
    eye->transform().SetPositionAndRotation(from, Quaternion::LookRotation(at - from));
    GameObject* canvas = world.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    canvas->SetActive(false);

    Run(60);  // particles live in drawn frames only: a second of the blast
    ASSERT_TRUE(level->explosionTriggered);
    if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
        std::string error;
        session->SaveScreenshot(std::string(dir) + "/ditching-engine-explosion.png", error);
    }
    for (Transform* part : explosion->transform().children()) part->gameObject().SetActive(false);
    Picture p = Run(1);
    const Vector3 v = eye->GetComponent<Camera>()->WorldToViewportPoint(at);
    ASSERT_GT(v.z, 0);
    const Color round = p.Mean(v.x - 0.015f, 1 - v.y - 0.015f, v.x + 0.015f, 1 - v.y + 0.015f);
    EXPECT_GT(round.r, 0.2f) << "the engine's grey, not the dark sea";
    EXPECT_LT(std::abs(round.b - round.r), 0.08f) << "grey, not sea blue";
}

}  // namespace
}  // namespace engine
