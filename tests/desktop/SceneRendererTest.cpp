/*
 * Draws small hand-built scenes in a window and reads the pictures back as mean colours of screen
 * regions, so a check asks what shows at a place and not for exact pixels. The fixture puts up a
 * camera, two lights and a floor; a test adds its shapes, calls Run, and then compares regions of
 * the frame or the renderer's counters. A change to the world shows in the next Run, and the
 * counters speak of the latest one. Regions are shares of the frame with y growing downwards, so
 * they hold for this camera place.
 */
#include "tests/desktop/WindowTest.h"

#include "engine/core/GameObject.h"
#include "engine/desktop/SceneRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// 0.9 against 0.1 leaves room for shading: at half the light this is 0.45, 0.05, 0.05 and still
// passes Dominant.
constexpr Color kRed{0.9f, 0.1f, 0.1f, 1};
constexpr Color kBlue{0.1f, 0.1f, 0.9f, 1};

// Judges hue rather than an exact shade: the channel must be bright and more than twice each of
// the other two, which the modulo finds by wrapping round (for channel 2 they are 0 and 1). A grey
// of 0.6, 0.6, 0.6 fails, since 0.6 is not above 1.2. The channel must be 0, 1 or 2, as it indexes
// the array.
bool Dominant(Color c, int channel) {
    float v[3] = {c.r, c.g, c.b};
    return v[channel] > 0.3f && v[channel] > 2 * v[(channel + 1) % 3] && v[channel] > 2 * v[(channel + 2) % 3];
}

// Aims by rotation: angles of zero shine along +z, and 90 about x turns the light straight down.
Light* Directional(GameObject* go, Vector3 euler, float intensity) {
    go->transform().SetEulerAngles(euler);
    auto* light = go->AddComponent<Light>();
    light->type = LightType::Directional;
    light->intensity = intensity;
    return light;
}

// A grey floor under a light from straight above, a second light from behind the camera
// on what faces it, seen by a camera 1.5 m up looking ahead.
class SceneRendererTest : public WindowTest {
protected:
    // The base class goes first because it provides the session; without one the scene is not
    // built and camera stays null.
    void SetUp() override {
        WindowTest::SetUp();
        if (!session) return;
        camera = Object("Eye", {0, 1.5f, -5})->AddComponent<Camera>();
        camera->gameObject().SetTag("MainCamera");
        Directional(Object("Sun", {0, 10, 0}), {90, 0, 0}, 1);
        // Runs level with the floor and so adds nothing to it. A face square to the camera gets
        // 0.2 ambient + 0.8 = 1, which shows a shape's colour nearly as given.
        Directional(Object("Fill", {0, 0, -10}), {0, 0, 0}, 0.8f);
        Shape("Floor", PrimitiveType::Plane, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
        RenderWorld::Current().settings.ambientLight = {0.2f, 0.2f, 0.2f, 1};
    }
    GameObject* Object(const char* name, Vector3 at) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(at);
        return go;
    }
    // The colour belongs to the material the renderer has now; a test that later calls
    // SetSharedMaterial replaces it, and the colour given here no longer counts.
    MeshRenderer* Shape(const char* name, PrimitiveType shape, Vector3 at, Color color) {
        GameObject* go = Object(name, at);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Primitive(shape);
        r->material()->SetColor(color);
        return r;
    }

    Camera* camera = nullptr;
};

TEST_F(SceneRendererTest, ShapesInTheirColoursOverALitFloor) {
    MeshRenderer* box = Shape("Box", PrimitiveType::Box, {0, 1.5f, 0}, kRed);
    Picture p = Run();
    EXPECT_TRUE(Dominant(p.Mean(0.45f, 0.4f, 0.55f, 0.6f), 0)) << "the box ahead";
    // The lowest strip of the frame holds near floor and is clear of the box. The expected value
    // is 0.5 x (0.2 + 1) = 0.6, and equal red and blue mean no tint.
    Color floor = p.Mean(0.1f, 0.85f, 0.9f, 1);
    EXPECT_NEAR(floor.r, 0.6f, 0.05f) << "grey x (ambient + light from above)";
    EXPECT_NEAR(floor.r, floor.b, 0.02f);
    Color sky = p.Mean(0, 0, 1, 0.1f);
    EXPECT_TRUE(Dominant(sky, 2) || sky.b > sky.r) << "nothing above the horizon but the background";

    box->SetEnabled(false);
    EXPECT_FALSE(Dominant(Run().Mean(0.45f, 0.4f, 0.55f, 0.6f), 0)) << "a switched-off renderer is not drawn";
}

// A body of pieces is drawn where its bones are: raising the arm's bone moves the arm.
TEST_F(SceneRendererTest, BodyPiecesFollowTheirBones) {
    GameObject* person = Object("Person", {0, 0.5f, 0});
    GameObject* shoulder = world.CreateGameObject("Shoulder", &person->transform());
    shoulder->transform().SetLocalPosition({-0.4f, 1.3f, 0});
    GameObject* part = world.CreateGameObject("Arm", &person->transform());
    auto* arm = part->AddComponent<SkinnedMeshRenderer>();
    // The mesh has no shape of its own, just a piece tied to a bone by name, so that name must
    // match the object created above. The box is 0.8 tall with its middle 0.4 below the bone,
    // which puts its top end at the shoulder, and turning the bone swings it like an arm. The
    // bounds hold both poses: raised, the arm reaches x = -1.2.
    arm->sharedMesh = std::make_shared<Mesh>("Arm", PrimitiveType::None, Bounds({0, 1, 0}, {3, 3, 3}),
                                             std::vector<std::string>{},
                                             std::vector<MeshPiece>{{"Shoulder", PrimitiveType::Box, {0, -0.4f, 0},
                                                                     {0.2f, 0.8f, 0.2f}}});
    arm->material()->SetColor(kRed);
    // Screen shares of the places the arm takes: hanging (left of the middle, low) and
    // raised sideways (further left, at the shoulder's height).
    auto hanging = [](const Picture& p) { return p.Mean(0.455f, 0.47f, 0.468f, 0.55f); };
    // The shoulder is at 0.5 + 1.3 = 1.8 in the world, a little above the eye at 1.5, hence a thin
    // band just above the middle of the frame.
    auto raised = [](const Picture& p) { return p.Mean(0.39f, 0.44f, 0.44f, 0.455f); };

    Picture down = Run();
    EXPECT_TRUE(Dominant(hanging(down), 0)) << "the arm hangs from the shoulder";
    EXPECT_FALSE(Dominant(raised(down), 0));

    // Carries the piece's offset (0, -0.4, 0) to (-0.4, 0, 0), so the box's middle goes from
    // (-0.4, 1.4) to (-0.8, 1.8) in the world.
    shoulder->transform().SetLocalRotation(Quaternion::Euler(0, 0, -90));
    Picture up = Run();
    EXPECT_FALSE(Dominant(hanging(up), 0));
    EXPECT_TRUE(Dominant(raised(up), 0)) << "raised, it points away from the body";
}

// People of one body are one instanced draw whatever their number and pieces, each
// still posed by its own bones: a second person's lowered bone moves only its own body.
TEST_F(SceneRendererTest, PeopleOfOneBodyShareOneDraw) {
    // The three renderers hold this same mesh object, which makes them people of one body. Its
    // pieces have three different shapes, so grouping by shape alone would take three calls, not
    // one.
    auto body = std::make_shared<Mesh>(
        "Body", PrimitiveType::None, Bounds({0, 1, 0}, {2, 2, 2}), std::vector<std::string>{},
        std::vector<MeshPiece>{{"Hips", PrimitiveType::Box, {0, 0, 0}, {0.4f, 0.4f, 0.3f}},
                               {"Head", PrimitiveType::Sphere, {0, 0.1f, 0}, {0.3f, 0.3f, 0.3f}},
                               {"Leg", PrimitiveType::Capsule, {0, -0.4f, 0}, {0.15f, 0.8f, 0.15f}}});
    auto person = [&](const char* name, float x) {
        GameObject* p = Object(name, {x, 0, 0});
        // The first element is spelled out as a pair to give the list its type; the others can
        // then be plain braces. The names must match the bones named in the mesh.
        for (auto [bone, y] : {std::pair{"Hips", 0.9f}, {"Head", 1.5f}, {"Leg", 0.8f}})
            world.CreateGameObject(bone, &p->transform())->transform().SetLocalPosition({0, y, 0});
        auto* r = world.CreateGameObject("Body", &p->transform())->AddComponent<SkinnedMeshRenderer>();
        r->sharedMesh = body;
        r->material()->SetColor(kRed);
        return p;
    };
    // The heads' places on the screen: to the left and to the right of the middle.
    auto left = [](const Picture& p) { return p.Mean(0.41f, 0.47f, 0.43f, 0.5f); };
    auto right = [](const Picture& p) { return p.Mean(0.57f, 0.47f, 0.59f, 0.5f); };
    Run();
    // The floor is drawn too, so the people are counted as the difference from this picture.
    const int withoutPeople = session->scene().stats().drawCalls;
    person("Left", -0.8f);
    GameObject* other = person("Right", 0.8f);
    person("Middle", 0);
    Picture standing = Run();
    EXPECT_EQ(session->scene().stats().drawCalls, withoutPeople + 1) << "three people of three pieces, one call";
    EXPECT_TRUE(Dominant(left(standing), 0));
    EXPECT_TRUE(Dominant(right(standing), 0));

    // Head height is bone plus piece offset: 1.5 + 0.1 = 1.6 before, just above the eye, and 0.9 +
    // 0.1 = 1 after, which is out of the sampled region. The shared mesh is untouched, so the move
    // comes from this person's bone alone.
    other->transform().Find("Head")->SetLocalPosition({0, 0.9f, 0});
    Picture lowered = Run();
    EXPECT_TRUE(Dominant(left(lowered), 0)) << "the others keep their heads";
    EXPECT_FALSE(Dominant(right(lowered), 0)) << "its head went down with its bone";
}

// A body is drawn with fewer faces the farther it stands, and still drawn far off.
TEST_F(SceneRendererTest, FarBodiesDrawWithFewerFaces) {
    auto body = std::make_shared<Mesh>(
        "Body", PrimitiveType::None, Bounds({0, 1, 0}, {0.6f, 2, 0.6f}), std::vector<std::string>{},
        std::vector<MeshPiece>{{"Head", PrimitiveType::Sphere, {0, 0, 0}, {0.3f, 0.3f, 0.3f}},
                               {"Leg", PrimitiveType::Capsule, {0, 0, 0}, {0.15f, 0.8f, 0.15f}}});
    Run();
    // Taken off again in facesAt. The counts are unsigned, so the rest of the scene must go on
    // costing the same, or the difference could wrap round to a huge number.
    const std::size_t floor = session->scene().stats().triangles;
    GameObject* p = Object("Person", {0, 0, 0});
    for (auto [bone, y] : {std::pair{"Head", 1.6f}, {"Leg", 0.8f}})
        world.CreateGameObject(bone, &p->transform())->transform().SetLocalPosition({0, y, 0});
    auto* r = world.CreateGameObject("Body", &p->transform())->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = body;
    r->material()->SetColor(kRed);
    auto facesAt = [&](float z) {
        // Moves the same person instead of making new ones, so distance is the one thing that
        // differs between the counts.
        p->transform().SetPosition({0, 0, z});
        Run();
        return session->scene().stats().triangles - floor;
    };
    // With the camera at z = -5 these stand 2, 6 and 45 away. The strict comparisons below ask for
    // a real drop in detail at both steps.
    const std::size_t near = facesAt(-3), middle = facesAt(1), far = facesAt(40);
    EXPECT_GT(far, 0u) << "still drawn";
    EXPECT_LT(middle, near);
    EXPECT_LT(far, middle);
}

// Tells blending from its failures by colour. An opaque pane would leave blue near 0.1 and a
// missing one would leave red near 0.1, so both above 0.2 means the two were mixed; at half alpha
// each comes to roughly 0.45 + 0.05 = 0.5.
TEST_F(SceneRendererTest, SeeThroughAndUnlitMaterials) {
    Shape("Back", PrimitiveType::Box, {0, 1.5f, 2}, kBlue)->transform().SetLocalScale({3, 3, 0.1f});
    MeshRenderer* glass = Shape("Glass", PrimitiveType::Quad, {0, 1.5f, 0}, {0.9f, 0.1f, 0.1f, 0.5f});
    Color mixed = Run().Mean(0.45f, 0.4f, 0.55f, 0.6f);
    EXPECT_GT(mixed.r, 0.2f) << "half the glass";
    EXPECT_GT(mixed.b, 0.2f) << "half what lies behind it";

    // Unlit: the colour as it is, however the lights fall.
    auto sign = Material::Create("Unlit/Color");
    sign->SetColor({0.2f, 0.8f, 0.2f, 1});
    // The new material has an alpha of 1, so the blue behind no longer shows through and the
    // colour can be checked closely.
    glass->SetSharedMaterial(sign);
    Color shown = Run().Mean(0.48f, 0.45f, 0.52f, 0.55f);
    EXPECT_NEAR(shown.g, 0.8f, 0.03f);
    EXPECT_NEAR(shown.r, 0.2f, 0.03f);
}

// The sheet is white and unlit so that fog is what changes its colour between the two pictures. It
// stands 45 from the camera and is scaled to 30 x 30 to fill the sampled region.
TEST_F(SceneRendererTest, FogTakesTheDistanceToItsColour) {
    auto sign = Material::Create("Unlit/Color");
    sign->SetColor(Color::white());
    MeshRenderer* far = Shape("Far", PrimitiveType::Quad, {0, 1.5f, 40}, Color::white());
    far->transform().SetLocalScale({30, 30, 1});
    far->SetSharedMaterial(sign);
    EXPECT_GT(Run().Mean(0.45f, 0.3f, 0.55f, 0.4f).g, 0.95f);

    RenderSettings& s = RenderWorld::Current().settings;
    s.fog = true;
    s.fogMode = FogMode::Linear;
    s.fogColor = {0, 0.5f, 0, 1};
    // Linear fog grows from nothing at the start distance to full at the end. The sheet at 45 is
    // past 20, so its white gives way wholly to (0, 0.5, 0).
    s.fogStartDistance = 0;
    s.fogEndDistance = 20;
    Color fogged = Run().Mean(0.45f, 0.3f, 0.55f, 0.4f);
    EXPECT_NEAR(fogged.r, 0, 0.02f);
    EXPECT_NEAR(fogged.g, 0.5f, 0.02f) << "beyond the end distance only the fog shows";
}

// A point light lights a pool on the floor below it, pixel by pixel, and leaves unlit
// shapes in its reach as they are; with or without fog (fog too far off to show).
TEST_F(SceneRendererTest, PointLightsLightAPoolOnLitShapesOnly) {
    GameObject* lamp = Object("Lamp", {0, 0.3f, 0});
    auto* light = lamp->AddComponent<Light>();
    light->color = {1, 0, 0, 1};
    light->intensity = 5;
    // Takes in the sign, about 0.98 away (offsets 0.8, 0.4, 0.4), so a sign that keeps its colour
    // proves the material unlit and not merely out of reach.
    light->range = 3;
    auto sign = Material::Create("Unlit/Color");
    sign->SetColor({0.2f, 0.8f, 0.2f, 1});
    Shape("Sign", PrimitiveType::Quad, {0.8f, 0.7f, 0.4f}, Color::white())->SetSharedMaterial(sign);
    RenderSettings& s = RenderWorld::Current().settings;
    s.fogMode = FogMode::Linear;
    s.fogStartDistance = 100;
    s.fogEndDistance = 200;
    for (bool fog : {false, true}) {
        SCOPED_TRACE(fog ? "fog" : "no fog");
        s.fog = fog;
        Picture p = Run();
        // The floor is already about 0.6 red without the lamp, so under it the red must pass
        // roughly 0.85.
        Color pool = p.Mean(0.48f, 0.74f, 0.52f, 0.78f), beyond = p.Mean(0.05f, 0.74f, 0.1f, 0.78f);
        EXPECT_GT(pool.r, beyond.r + 0.25f) << "red under the lamp";
        EXPECT_NEAR(pool.g, beyond.g, 0.05f) << "a red light adds no green";
        EXPECT_NEAR(beyond.r, 0.6f, 0.05f) << "out of its range the floor is as without it";
        Color shown = p.Mean(0.55f, 0.6f, 0.59f, 0.65f);
        EXPECT_NEAR(shown.r, 0.2f, 0.03f) << "unlit";
        EXPECT_NEAR(shown.g, 0.8f, 0.03f);
    }
}

// The boxes stand 100 apart, each with a camera in front of it, so the colour in a region names
// the camera that drew it.
TEST_F(SceneRendererTest, CamerasDrawInTheirViewportsByDepth) {
    Shape("Red", PrimitiveType::Box, {0, 1.5f, 0}, kRed)->transform().SetLocalScale({4, 4, 1});
    Shape("Blue", PrimitiveType::Box, {100, 1.5f, 0}, kBlue)->transform().SetLocalScale({4, 4, 1});
    camera->rect = {0, 0, 0.5f, 1};
    auto* second = Object("Second", {100, 1.5f, -5})->AddComponent<Camera>();
    second->rect = {0.5f, 0, 0.5f, 1};
    // The higher depth draws later. That makes no difference while the viewports lie side by side,
    // but decides who wins once they overlap below.
    second->depth = 1;
    Picture p = Run();
    EXPECT_TRUE(Dominant(p.Mean(0.2f, 0.4f, 0.3f, 0.6f), 0)) << "the left half sees the red box";
    EXPECT_TRUE(Dominant(p.Mean(0.7f, 0.4f, 0.8f, 0.6f), 2)) << "the right half sees the blue one";

    // Over the whole screen and drawn later, the second camera hides the first.
    second->rect = {0, 0, 1, 1};
    // This strip overlaps the one found red above.
    EXPECT_FALSE(Dominant(Run().Mean(0.05f, 0.3f, 0.25f, 0.6f), 0));
}

// Both parts sit at the model's own place, so the colour alone tells which level was drawn.
TEST_F(SceneRendererTest, TheShownLevelOfDetailIsDrawn) {
    GameObject* model = Object("Model", {0, 1.5f, 0});
    auto part = [&](const char* name, Color c) {
        auto* r = world.CreateGameObject(name, &model->transform())->AddComponent<MeshRenderer>();
        r->material()->SetColor(c);
        return r;
    };
    MeshRenderer* detailed = part("LOD0", kRed);
    MeshRenderer* coarse = part("LOD1", kBlue);
    auto* group = model->AddComponent<LODGroup>();
    group->SetLODs({{0.5f, {detailed}}, {0.01f, {coarse}}});
    group->RecalculateBounds();
    // Picks the level by hand, so the thresholds 0.5 and 0.01 need not fit the model's size on the
    // screen.
    group->ForceLOD(0);
    EXPECT_TRUE(Dominant(Run().Mean(0.47f, 0.45f, 0.53f, 0.55f), 0));
    group->ForceLOD(1);
    EXPECT_TRUE(Dominant(Run().Mean(0.47f, 0.45f, 0.53f, 0.55f), 2));
}

TEST_F(SceneRendererTest, EmittersSendParticlesWhileTheyEmit) {
    GameObject* jet = Object("Jet", {0, 1.5f, -2});
    jet->transform().SetEulerAngles({0, 0, 0});
    auto* ps = jet->AddComponent<ParticleSystem>();
    ps->rateOverTime = 200;
    ps->startColor = {1, 0.9f, 0.1f, 1};
    ps->startSize = 0.4f;
    ps->startSpeed = 1;
    ps->startLifetime = 1;
    // The 60 frames further down last over a second, so these 25 last over 0.4 s and at 200 a
    // second send more than 80 particles, clear of the 50 asked for.
    Picture p = Run(25);
    Color c = p.Mean(0.47f, 0.45f, 0.53f, 0.55f);
    EXPECT_GT(c.r, 0.5f) << "a yellow stream ahead of the camera";
    EXPECT_GT(session->scene().stats().particles, 50u);

    ps->Stop();
    Run(60);  // over a second: every particle has lived its life
    EXPECT_EQ(session->scene().stats().particles, 0u);
}

}  // namespace
}  // namespace engine
