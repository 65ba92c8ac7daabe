#include "tests/desktop/WindowTest.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/runtime/SimulationManagerForMG.h"

namespace engine {
namespace {

// Hue and saturation without the brightness: what lighting leaves of a surface's colour.
Color Chroma(Color c) {
    float m = std::max({c.r, c.g, c.b, 1e-4f});
    return {c.r / m, c.g / m, c.b / m, 1};
}

void ExpectLike(Color seen, Color surface, const char* what) {
    Color a = Chroma(seen), b = Chroma(surface);
    EXPECT_NEAR(a.r, b.r, 0.12f) << what;
    EXPECT_NEAR(a.g, b.g, 0.12f) << what;
    EXPECT_NEAR(a.b, b.b, 0.12f) << what;
}

Color SurfaceOf(const char* path) {
    GameObject* go = World::Current().Find(path);
    auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr;
    return r && r->sharedMaterial() ? r->sharedMaterial()->color() : Color::clear();
}

// The cabin of generated missions seen from the aisle between rows 10 and 11, looking to
// the front: aisle floor below the middle, seat blocks on both sides.
TEST_F(WindowTest, TheAirbusCabinFromTheAisle) {
    ASSERT_TRUE(world.scenes().LoadScene("AirbusA320"));
    // The cabin alone: no mission starting, no screen fade or end-of-run screen over it.
    if (auto* mission = world.FindObjectOfType<SimulationManagerForMG>()) mission->SetEnabled(false);
    for (const char* overlay : {"ScreenFade", "Canvas"})
        if (GameObject* go = world.Find(overlay)) world.Destroy(go);
    world.Step(0.02);
    GameObject* left = world.Find("PlaneAndPlaceholders/C10");
    GameObject* right = world.Find("PlaneAndPlaceholders/D10");
    GameObject* front = world.Find("PlaneAndPlaceholders/AircraftFront");
    ASSERT_TRUE(left && right && front);

    Vector3 at = (left->transform().position() + right->transform().position()) * 0.5f;
    at.y += 1.6f;
    at.z -= 0.4f;  // behind row 10's seats
    Vector3 ahead = front->transform().position() - at;
    ahead.y = 0;
    GameObject* eye = world.CreateGameObject("AisleCamera");
    eye->SetTag("MainCamera");
    eye->transform().SetPositionAndRotation(at, Quaternion::LookRotation(ahead));
    eye->AddComponent<Camera>()->fieldOfView = 60;

    Picture p = Run(3);
    auto file = std::filesystem::temp_directory_path() / "cabindrill-cabin-aisle.png";
    std::string error;
    ASSERT_TRUE(session->SaveScreenshot(file, error)) << error;

    // The file holds the frame.
    int w = 0, h = 0, n = 0;
    stbi_uc* png = stbi_load(file.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, p.width);
    EXPECT_EQ(h, p.height);
    std::set<int> shades;
    for (int i = 0; i < w * h * 3; i += 3) shades.insert((png[i] >> 4) << 8 | (png[i + 1] >> 4) << 4 | png[i + 2] >> 4);
    stbi_image_free(png);
    EXPECT_GT(shades.size(), 8u) << "not blank";

    ExpectLike(p.Mean(0.45f, 0.88f, 0.55f, 1.0f), SurfaceOf("PlaneAndPlaceholders/Fuselage/Floor"), "aisle floor");
    Color seats = SurfaceOf("PlaneAndPlaceholders/Seats/Left/SeatBlock (11)");
    ExpectLike(p.Mean(0.02f, 0.8f, 0.22f, 0.95f), seats, "seats on the left");
    ExpectLike(p.Mean(0.78f, 0.8f, 0.98f, 0.95f), seats, "seats on the right");
    EXPECT_GT(Chroma(seats).b, Chroma(seats).r + 0.3f) << "the economy seats are blue, unlike the floor";
}

}  // namespace
}  // namespace engine
