#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// A camera at the origin looking along +z, and a model 5 m ahead with two levels of detail:
// a 1 m model seen from 5 m with a 60 degree view covers about 0.17 of the screen's height.
class LodTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* eye = world.CreateGameObject("Eye");
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<Camera>();
        auto* model = world.CreateGameObject("Passenger");
        model->transform().SetPosition({0, 0, 5});
        detailed = world.CreateGameObject("LOD0", &model->transform())->AddComponent<MeshRenderer>();
        coarse = world.CreateGameObject("LOD1", &model->transform())->AddComponent<MeshRenderer>();
        group = model->AddComponent<LODGroup>();
        group->SetLODs({{0.5f, {detailed}}, {0.1f, {coarse}}});
        group->RecalculateBounds();
    }
    void Frame() { world.Step(0.02); }

    World world;
    Camera* camera = nullptr;
    MeshRenderer* detailed = nullptr;
    MeshRenderer* coarse = nullptr;
    LODGroup* group = nullptr;
};

TEST_F(LodTest, TheDetailBiasPicksTheLevel) {
    EXPECT_FLOAT_EQ(group->size, 1.0f);
    struct Case {
        float bias;
        int level;
        bool detailedSeen, coarseSeen;
    } cases[] = {{1, 1, false, true}, {3, 0, true, false}, {0.5f, -1, false, false}, {10, 0, true, false}};
    for (auto c : cases) {
        QualitySettings::Current().lodBias = c.bias;
        Frame();
        EXPECT_EQ(group->currentLOD(), c.level) << "bias " << c.bias;
        EXPECT_EQ(detailed->isVisible(), c.detailedSeen) << "bias " << c.bias;
        EXPECT_EQ(coarse->isVisible(), c.coarseSeen) << "bias " << c.bias;
    }
}

TEST_F(LodTest, ForcedSwitchedOffAndHiddenGroups) {
    QualitySettings::Current().lodBias = 1;
    group->ForceLOD(0);
    Frame();
    EXPECT_TRUE(detailed->isVisible());
    EXPECT_FALSE(coarse->isVisible());

    // Switched off, the group leaves every renderer to its own switch.
    group->ForceLOD(-1);
    group->SetEnabled(false);
    Frame();
    EXPECT_TRUE(detailed->isVisible());
    EXPECT_TRUE(coarse->isVisible());

    // Hiding a model: its renderers off, whatever the level.
    group->SetEnabled(true);
    for (auto& lod : group->GetLODs())
        for (auto& r : lod.renderers) r->SetEnabled(false);
    Frame();
    EXPECT_FALSE(coarse->isVisible());
}

// Counts what a renderer's object is told.
class Watcher : public Component, public VisibilityListener {
public:
    int shown = 0, hidden = 0;
    void OnBecameVisible() override { ++shown; }
    void OnBecameInvisible() override { ++hidden; }
};

TEST_F(LodTest, VisibilityFollowsTheCameraAndIsAnnouncedOnChange) {
    group->SetEnabled(false);
    auto* watcher = coarse->gameObject().AddComponent<Watcher>();
    Frame();
    Frame();
    EXPECT_EQ(watcher->shown, 1);

    camera->transform().SetEulerAngles({0, 180, 0});  // looking away
    Frame();
    EXPECT_FALSE(coarse->isVisible());
    EXPECT_EQ(watcher->hidden, 1);

    camera->transform().SetEulerAngles({0, 0, 0});
    camera->farClipPlane = 3;  // the model is beyond it
    Frame();
    EXPECT_FALSE(coarse->isVisible());

    camera->farClipPlane = 1000;
    camera->SetEnabled(false);
    Frame();
    EXPECT_FALSE(coarse->isVisible());
    EXPECT_EQ(Camera::main(), nullptr);
    camera->SetEnabled(true);
    Frame();
    EXPECT_EQ(watcher->shown, 2);
    EXPECT_EQ(watcher->hidden, 1);

    // The camera holds still: what moves, by itself or with its parent, is seen anew.
    coarse->transform().parent()->SetPosition({0, 0, -5});
    Frame();
    EXPECT_FALSE(coarse->isVisible());
    coarse->transform().SetLocalPosition({0, 0, 10});
    Frame();
    EXPECT_TRUE(coarse->isVisible());
    EXPECT_EQ(watcher->hidden, 2);
    EXPECT_EQ(watcher->shown, 3);
}

// With the camera and the model still, whatever hides the coarse level is seen in the next
// pass, and undone, shows it again.
TEST_F(LodTest, WhatHidesAStillRendererIsSeenAtOnce) {
    QualitySettings::Current().lodBias = 1;  // the coarse level
    auto* watcher = coarse->gameObject().AddComponent<Watcher>();
    auto behind = std::make_shared<Mesh>("Behind", PrimitiveType::Box, Bounds({0, 0, -20}, {1, 1, 1}));
    const std::vector<LOD> levels = group->GetLODs();
    struct Case {
        const char* what;
        std::function<void(bool hide)> set;
    } cases[] = {
        {"switched off", [&](bool hide) { coarse->SetEnabled(!hide); }},
        {"object inactive", [&](bool hide) { coarse->gameObject().SetActive(!hide); }},
        {"model inactive", [&](bool hide) { group->gameObject().SetActive(!hide); }},
        {"bounds behind the camera", [&](bool hide) { coarse->mesh = hide ? behind : Mesh::Primitive(PrimitiveType::Box); }},
        {"another level", [&](bool hide) { group->ForceLOD(hide ? 0 : -1); }},
        // The level chosen stays 1: only the renderers listed in it change.
        {"other renderers in the level",
         [&](bool hide) { group->SetLODs(hide ? std::vector<LOD>{{0.5f, {detailed}}, {0.1f, {detailed}}, {0.01f, {coarse}}} : levels); }},
    };
    Frame();
    ASSERT_TRUE(coarse->isVisible());
    for (auto& c : cases) {
        Frame();  // one with nothing to announce
        c.set(true);
        Frame();
        EXPECT_FALSE(coarse->isVisible()) << c.what;
        c.set(false);
        Frame();
        EXPECT_TRUE(coarse->isVisible()) << c.what;
    }
    // Inactive, the watcher hears nothing of its object going.
    EXPECT_EQ(watcher->hidden, 4);
    EXPECT_EQ(watcher->shown, 7);
}

// Told it is seen, a renderer switches off one listed after it: that one is not seen in
// the same pass, and a renderer switched off while the camera turned is tested anew.
class Switcher : public Component, public VisibilityListener {
public:
    Renderer* target = nullptr;
    void OnBecameVisible() override {
        if (target) target->SetEnabled(false);
        target = nullptr;
    }
};

TEST_F(LodTest, ListenersAndTurnsWhileSwitchedOffAreSeenInOrder) {
    group->SetEnabled(false);
    detailed->gameObject().AddComponent<Switcher>()->target = coarse;
    auto* watcher = coarse->gameObject().AddComponent<Watcher>();
    Frame();
    EXPECT_TRUE(detailed->isVisible());
    EXPECT_FALSE(coarse->isVisible());
    EXPECT_EQ(watcher->shown, 0);
    coarse->SetEnabled(true);
    Frame();
    EXPECT_TRUE(coarse->isVisible());

    detailed->SetEnabled(false);  // so that only the coarse level is in question
    Frame();
    coarse->SetEnabled(false);
    Frame();
    Frame();
    camera->transform().SetEulerAngles({0, 180, 0});
    Frame();
    coarse->SetEnabled(true);
    Frame();
    EXPECT_FALSE(coarse->isVisible());
    camera->transform().SetEulerAngles({0, 0, 0});
    Frame();
    EXPECT_TRUE(coarse->isVisible());
    EXPECT_EQ(watcher->shown, 2);
    EXPECT_EQ(watcher->hidden, 1);
}

TEST(LodSceneTest, GroupsAndMeshesFromASceneFile) {
    TempAssets assets;
    assets.Write("Scenes/Row.json", R"({"objects": [
      {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
      {"name": "Passenger", "position": [0, 0, 40], "components": [{"type": "LODGroup", "lods": [
          {"height": 0.3, "renderers": ["Passenger/Body_LOD0"]},
          {"height": 0.01, "renderers": ["Passenger/Body_LOD1"]}]}],
       "children": [
          {"name": "Body_LOD0", "components": [{"type": "SkinnedMeshRenderer", "mesh":
              {"primitive": "Capsule", "center": [0, 0.9, 0], "size": [0.5, 1.8, 0.4], "blendShapes": ["Fat", "Thin"]},
              "blendShapeWeights": [35, 0]}]},
          {"name": "Body_LOD1", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "Capsule"}]}]},
      {"name": "Typo", "components": [{"type": "LODGroup", "lods": [{"height": 0.5, "renderer": []}]},
          {"type": "MeshRenderer", "mesh": {"primitive": "Box", "blendshapes": []}}]}
    ]})");
    World world;
    LogCapture log;
    ASSERT_TRUE(world.scenes().LoadScene("Row"));
    auto* group = world.Find("Passenger")->GetComponent<LODGroup>();
    ASSERT_EQ(group->lodCount(), 2);
    EXPECT_FLOAT_EQ(group->size, 2.0f) << "measured over both levels: from the feet to the capsule's top";
    auto* body = world.Find("Passenger/Body_LOD0")->GetComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(group->GetLODs()[0].renderers[0].get(), body);
    EXPECT_EQ(body->blendShapeCount(), 2);
    EXPECT_EQ(body->GetBlendShapeWeight("Fat"), 35);
    EXPECT_NEAR(body->bounds().center.y, 0.9f, 1e-5);

    QualitySettings::Current().lodBias = 1;
    world.Step(0.02);
    EXPECT_EQ(group->currentLOD(), 1);
    QualitySettings::Current().lodBias = 10;
    world.Step(0.02);
    EXPECT_EQ(group->currentLOD(), 0);
    EXPECT_TRUE(body->isVisible());

    EXPECT_TRUE(log.Contains("level of detail: unknown key 'renderer'"));
    EXPECT_TRUE(log.Contains("mesh: unknown key 'blendshapes'"));
}

TEST(CameraTest, ViewportAspectAndProjection) {
    World world;
    auto& screen = RenderWorld::Current().screen;
    screen.SetResolution(1200, 600, false);
    auto* cam = world.CreateGameObject("Top")->AddComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // The top-right ninth of the screen.
    cam->rect = {2.0f / 3, 2.0f / 3, 1.0f / 3, 1.0f / 3};
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    EXPECT_EQ(cam->pixelRect(), Rect(800, 400, 400, 200));
    cam->SetAspect(1.5f);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.5f);

    Vector3 ahead = cam->WorldToViewportPoint({0, 0, 10});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5);
    EXPECT_NEAR(ahead.z, 10, 1e-5);
    // The top edge of a 60 degree view at 10 m is 10 tan 30 up.
    EXPECT_NEAR(cam->WorldToViewportPoint({0, 10 * std::tan(30 * Mathf::Deg2Rad), 10}).y, 1.0f, 1e-4);
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 1000, 1e-3);
    EXPECT_FALSE(screen.SetResolution(0, 600, false));
    EXPECT_EQ(screen.width, 1200);

    // The main camera goes by its tag; the others are listed by depth.
    auto* front = world.CreateGameObject("FrontDoorCamera")->AddComponent<Camera>();
    front->depth = 1;
    cam->depth = 2;
    EXPECT_EQ(Camera::main(), nullptr);
    front->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), front);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{front, cam}));
}

TEST(BoundsTest, WorldBoundsFollowTheMeshAndTheTransform) {
    World world;
    auto* slide = world.CreateGameObject("Slide");
    slide->transform().SetPosition({2, 0, 0});
    slide->transform().SetLocalScale({1, 2, 3});
    slide->transform().SetEulerAngles({0, 90, 0});
    auto* r = slide->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(PrimitiveType::Capsule);  // 1 x 2 x 1
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.x, 2, 1e-4);
    // Turned a quarter about y, the 3 m depth lies along x.
    EXPECT_NEAR(b.size().x, 3, 1e-4);
    EXPECT_NEAR(b.size().y, 4, 1e-4);
    EXPECT_NEAR(b.size().z, 1, 1e-4);
    EXPECT_TRUE(b.Contains({3.5f, 2, 0.5f}));
    EXPECT_FALSE(b.Contains({3.6f, 0, 0}));
}

}  // namespace
