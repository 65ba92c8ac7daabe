#include "tests/desktop/WindowTest.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/runtime/SimulationManagerForMG.h"

namespace engine {
namespace {

// Pixels of a frame close to a colour in every channel.
int CountLike(const Picture& p, Color c, float by) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color s = p.At(x, y);
            if (std::abs(s.r - c.r) < by && std::abs(s.g - c.g) < by && std::abs(s.b - c.b) < by) ++n;
        }
    return n;
}

// Pixels whose hue is that of `c` (brightness aside, as lighting leaves it), bright enough to tell.
int CountHue(const Picture& p, Color c) {
    auto chroma = [](Color k) {
        float m = std::max({k.r, k.g, k.b, 1e-4f});
        return Color{k.r / m, k.g / m, k.b / m, m};
    };
    const Color want = chroma(c);
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color s = chroma(p.At(x, y));
            if (s.a > 0.25f && std::abs(s.r - want.r) < 0.08f && std::abs(s.g - want.g) < 0.08f &&
                std::abs(s.b - want.b) < 0.08f)
                ++n;
        }
    return n;
}

constexpr Color kClear{0.19f, 0.30f, 0.47f, 1};
constexpr Color kPane{0.66f, 0.78f, 0.90f, 1};
constexpr Color kPathLight{0.72f, 1.0f, 0.80f, 1};

// Views of the furnished cabins, inside and out: each shows more than the sky, and the
// furniture that only the window draws (windows lit by the sky, floor-path lights, an
// inflated slide) where it should be.
TEST_F(WindowTest, FurnishedCabinsInsideAndOut) {
    struct View {
        const char* scene;
        const char* name;
        const char* from;  // an object of the cabin, the eye offset from it
        Vector3 eye;
        Vector3 look;  // from the eye
        const char* deployed;  // an exit whose door opens and slide inflates first (their animators
                               // are off until the exit is used)
        int panes, pathLights, slide;  // pixels at least
    };
    const View views[] = {
        {"AirbusA320", "a320-seat", "PlaneAndPlaceholders/A10", {0.1f, 1.2f, -0.25f}, {0.2f, -0.2f, 1}, nullptr, 30, 0, 0},
        {"AirbusA320", "a320-aisle", "PlaneAndPlaceholders/C10", {0.5f, 1.6f, -0.4f}, {0, -0.3f, 1}, nullptr, 30, 20, 0},
        {"AirbusA320", "a320-outside", "PlaneAndPlaceholders/1L", {-10, 0.5f, -5}, {1, -0.12f, 0.15f}, "PlaneAndPlaceholders/1L", 10, 0, 200},
        {"Boeing777300ER", "777-seat", "PlaneAndPlaceholders/C30", {0.1f, 1.2f, -0.25f}, {-0.3f, -0.15f, 1}, nullptr, 30, 0, 0},
        {"Boeing777300ER", "777-outside", "PlaneAndPlaceholders/2L", {-30, 2, 4}, {1, -0.2f, -0.5f}, "PlaneAndPlaceholders/2L", 10, 0, 200},
    };
    std::string loaded;
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        if (loaded != v.scene) {
            ASSERT_TRUE(world.scenes().LoadScene(v.scene));
            loaded = v.scene;
            if (auto* mission = world.FindObjectOfType<SimulationManagerForMG>()) mission->SetEnabled(false);
            for (const char* overlay : {"ScreenFade", "Canvas"})
                if (GameObject* go = world.Find(overlay)) world.Destroy(go);
            world.Step(0.02);
        }
        if (v.deployed) {
            GameObject* exit = world.Find(v.deployed);
            ASSERT_NE(exit, nullptr);
            for (auto [model, state] : {std::pair{"DoorModel", "Opened"}, std::pair{"SlideModel", "SlideFullyDeployed"}}) {
                Transform* t = exit->transform().FindDirectChild(model);
                ASSERT_NE(t, nullptr) << model;
                auto* animator = t->gameObject().GetComponent<Animator>();
                animator->SetEnabled(true);
                animator->Play(state);
            }
        }
        GameObject* from = world.Find(v.from);
        ASSERT_NE(from, nullptr);
        if (GameObject* old = world.Find("FurnitureCamera")) world.Destroy(old);
        world.Step(0.02);
        GameObject* eye = world.CreateGameObject("FurnitureCamera");
        eye->SetTag("MainCamera");
        eye->transform().SetPositionAndRotation(from->transform().position() + v.eye, Quaternion::LookRotation(v.look));
        eye->AddComponent<Camera>()->fieldOfView = 60;

        Picture p = Run(3);
        std::string error;
        auto file = std::filesystem::temp_directory_path() / (std::string("cabindrill-furnished-") + v.name + ".png");
        EXPECT_TRUE(session->SaveScreenshot(file, error)) << error;
        EXPECT_GT(p.CountUnlike(kClear, 0.05f, 0, 0, 1, 1), p.width * p.height / 10) << "more than the sky";
        EXPECT_GE(CountLike(p, kPane, 0.06f), v.panes) << "windows";
        EXPECT_GE(CountLike(p, kPathLight, 0.06f), v.pathLights) << "floor-path lights";
        if (v.deployed) {
            auto* slide = world.Find(std::string(v.deployed) + "/SlideModel")->GetComponent<MeshRenderer>();
            EXPECT_GE(CountHue(p, slide->sharedMaterial()->color()), v.slide) << "the inflated slide";
        }
    }
}

}  // namespace
}  // namespace engine
