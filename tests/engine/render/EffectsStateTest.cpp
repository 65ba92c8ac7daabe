/*
 * Checks the state that effects keep, without looking at any drawn image. Particle systems are
 * driven by stepping the world in 0.02 s frames, blend shapes are set by index or name, and a
 * scene file fills in fog and lights. Bad input is expected to leave a log message and the earlier
 * or default state. Quality and render settings are reached through Current().
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

TEST(ParticleSystemTest, PlaysFromCreationStopsWhenSwitchedOffAndEndsWhenNotLooping) {
    World world;
    auto* flame = world.CreateGameObject("Flame")->AddComponent<ParticleSystem>();
    EXPECT_TRUE(flame->isPlaying());
    EXPECT_TRUE(flame->isEmitting());
    // Switching emission off stops new particles only; the system itself goes on playing.
    flame->emissionEnabled = false;
    EXPECT_TRUE(flame->isPlaying());
    EXPECT_FALSE(flame->isEmitting());

    flame->gameObject().SetActive(false);
    EXPECT_FALSE(flame->isPlaying());
    flame->gameObject().SetActive(true);
    EXPECT_TRUE(flame->isPlaying()) << "plays again when shown";

    auto* burst = world.CreateGameObject("Explosion")->AddComponent<ParticleSystem>();
    burst->loop = false;
    burst->duration = 0.1f;
    burst->startLifetime = 0.1f;
    // Six steps make 0.12 s, past the 0.1 s duration, so emission is over. Particles born near the
    // end live 0.1 s more, which keeps the system playing.
    for (int i = 0; i < 6; ++i) world.Step(0.02);
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_FALSE(burst->isEmitting());
    // Eleven steps make 0.22 s, beyond duration plus lifetime (0.2 s), so the last particle is
    // gone too.
    for (int i = 0; i < 5; ++i) world.Step(0.02);
    EXPECT_FALSE(burst->isPlaying());
    burst->Play();
    EXPECT_TRUE(burst->isEmitting());
}

TEST(SkinnedMeshTest, BlendShapesByIndexAndName) {
    World world;
    auto* head = world.CreateGameObject("HEAD_01")->AddComponent<SkinnedMeshRenderer>();
    head->sharedMesh = std::make_shared<Mesh>("Head", PrimitiveType::Sphere, Bounds({0, 0, 0}, {0.3f, 0.3f, 0.3f}),
                                              std::vector<std::string>{"Fat", "Mouth", "Angry", "Pain"});
    // Index 3 is Pain in the mesh's list, which is why the weight is read back by that name below.
    head->SetBlendShapeWeight(3, 100);
    head->SetBlendShapeWeight("Mouth", 42.5f);
    EXPECT_EQ(head->GetBlendShapeWeight("Pain"), 100);
    EXPECT_EQ(head->GetBlendShapeWeight(1), 42.5f);
    EXPECT_EQ(head->GetBlendShapeWeight(0), 0);

    LogCapture log;
    // Four shapes have indices 0 to 3, so 4 is the first one out of range. Setting it is logged,
    // and reading it gives 0.
    head->SetBlendShapeWeight(4, 1);
    head->SetBlendShapeWeight("Smile", 1);
    EXPECT_EQ(head->GetBlendShapeWeight(4), 0);
    EXPECT_TRUE(log.Contains("HEAD_01': no blend shape 4"));
    EXPECT_TRUE(log.Contains("no blend shape named 'Smile'"));
}

TEST(RenderSettingsTest, QualityLevelsAndSceneFog) {
    TempAssets assets;
    assets.Write("Scenes/Water.json", R"({"objects": [{"name": "Settings", "components": [
        {"type": "SceneRenderSettings", "fog": true, "fogMode": "Linear", "fogEndDistance": 120,
         "fogColor": "#394852FF"}]},
        {"name": "Lamp", "components": [{"type": "Light", "lightType": "Point", "intensity": 8}]},
        {"name": "Sun", "components": [{"type": "Light", "lightType": "Spot"}]}]})");
    World world;
    auto& q = QualitySettings::Current();
    ASSERT_EQ(q.levels().size(), 9u);
    ASSERT_TRUE(q.SetQualityLevel(8));
    EXPECT_EQ(q.GetQualityLevel(), 8);
    EXPECT_FLOAT_EQ(q.lodBias, q.levels()[8].lodBias);
    LogCapture log;
    // Nine levels end at index 8; a refused level leaves the current one in place.
    EXPECT_FALSE(q.SetQualityLevel(9));
    EXPECT_EQ(q.GetQualityLevel(), 8);

    ASSERT_TRUE(world.scenes().LoadScene("Water"));
    const auto& fog = RenderSettings::Current();
    EXPECT_TRUE(fog.fog);
    EXPECT_EQ(fog.fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(fog.fogEndDistance, 120);
    // The blue byte of #394852FF is 0x52, or 82, so the channel is 82 / 255, about 0.32.
    EXPECT_NEAR(fog.fogColor.b, 0x52 / 255.0f, 1e-6);
    auto* lamp = world.Find("Lamp")->GetComponent<Light>();
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->type, LightType::Point);
    EXPECT_FLOAT_EQ(lamp->intensity, 8);
    // The unknown light type is logged with the accepted names, and LoadScene still succeeds.
    EXPECT_TRUE(log.Contains("unknown value 'Spot' (expected one of Directional, Point)"));
}

}  // namespace
