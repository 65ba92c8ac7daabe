#include "tests/desktop/WindowTest.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/desktop/OcclusionBuffer.h"
#include "engine/desktop/SceneRenderer.h"
#include "engine/desktop/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// An eye at the origin looking along +z through a 16:9 view 60 degrees high.
Camera::View Eye() {
    Camera::View v{};
    v.position = Vector3::zero();
    v.toLocal = Quaternion::identity();
    v.tanV = std::tan(30 * Mathf::Deg2Rad);
    v.tanH = v.tanV * 16 / 9;
    v.nearClip = 0.3f;
    v.farClip = 100;
    return v;
}

// A wall 4 m high 5 m ahead, from `left` to `right` (x at its distance), its face
// towards the eye unless turned round.
void AddWall(OcclusionBuffer& b, float left, float right, bool turned = false, bool mirrored = false) {
    const MeshGeometry quad = MakeQuad();
    const Mat4 model = Mat4::TRS({0.5f * (left + right), 0, 5},
                                 turned ? Quaternion::AngleAxis(180, {0, 1, 0}) : Quaternion::identity(),
                                 {mirrored ? left - right : right - left, 4, 1});
    b.AddOccluder(quad, PartsOf(quad), model, mirrored);
}

// A 4 x 4 m wall across the view.
OcclusionBuffer Wall(float halfWidth = 2, bool turned = false, bool mirrored = false) {
    OcclusionBuffer b;
    b.Begin(Eye(), 1280, 720);
    AddWall(b, -halfWidth, halfWidth, turned, mirrored);
    return b;
}

TEST(OcclusionBufferTest, HidesOnlySpheresWhollyBehindAFaceTowardsTheEye) {
    struct Case {
        const char* what;
        Vector3 center;
        float radius;
        bool hidden;
    };
    const Case cases[] = {
        {"behind the wall", {0, 0, 8}, 0.5f, true},
        {"far behind, reaching past no edge", {0.5f, -1, 30}, 2, true},
        {"in front of it", {0, 0, 4}, 0.5f, false},
        {"through it", {0, 0, 5}, 0.5f, false},
        {"behind, past its right edge", {3, 0, 8}, 0.5f, false},
        {"behind, big enough to show round it", {0, 0, 20}, 10, false},
        {"over the eye", {0, 0, 0.2f}, 0.5f, false},
        {"behind the eye", {0, 0, -8}, 0.5f, false},
    };
    const OcclusionBuffer wall = Wall();
    for (const Case& c : cases) EXPECT_EQ(wall.Hides(c.center, c.radius), c.hidden) << c.what;
    // Its back is culled by the window, so it hides nothing; mirrored, its winding turns with it.
    EXPECT_FALSE(Wall(2, true).Hides({0, 0, 8}, 0.5f));
    EXPECT_TRUE(Wall(2, false, true).Hides({0, 0, 8}, 0.5f));
}

TEST(OcclusionBufferTest, WhatIsKeptResumesOnlyForTheSameViewAndViewport) {
    OcclusionBuffer b = Wall();
    b.Keep();
    Camera::View turned = Eye();
    turned.toLocal = Quaternion::AngleAxis(1, {0, 1, 0});
    EXPECT_FALSE(b.Resume(turned, 1280, 720));
    EXPECT_FALSE(b.Resume(Eye(), 1280, 800));
    // Resumed, it holds the wall before anything is added or finished.
    ASSERT_TRUE(b.Resume(Eye(), 1280, 720));
    EXPECT_TRUE(b.Hides({0, 0, 8}, 0.5f));
    EXPECT_FALSE(b.Hides({0, 0, 4}, 0.5f));
}

TEST(OcclusionBufferTest, AnEdgeCellCoversOnlyWhereItsWholeSquareDoes) {
    // The wall's right edge four fifths of the way across a cell, a speck a tenth of a
    // cell beyond it: the cell's centre lies on the wall, the speck shows beside it.
    OcclusionBuffer probe;
    probe.Begin(Eye(), 1280, 720);
    const float cell = 2 * Eye().tanH / float(probe.columns());  // slope across one cell
    const int column = probe.columns() * 3 / 4;
    auto slope = [&](float x) { return (x - 0.5f * float(probe.columns())) * cell; };
    const OcclusionBuffer wall = Wall(5 * slope(float(column) + 0.8f));
    EXPECT_FALSE(wall.Hides({8 * slope(float(column) + 0.9f), 0, 8}, 0.001f));
    EXPECT_TRUE(wall.Hides({8 * slope(float(column) - 1.5f), 0, 8}, 0.001f));
    EXPECT_GT(wall.DepthAt(probe.columns() / 2, probe.rows() / 2), 4.9f);
    EXPECT_LT(wall.DepthAt(probe.columns() / 2, probe.rows() / 2), 5.1f);
    EXPECT_TRUE(std::isinf(wall.DepthAt(column + 2, probe.rows() / 2)));

    // Two walls side by side with a slit between them, narrower than a cell and between
    // two cells' centres, both of which the walls cover: what lies behind shows through.
    OcclusionBuffer slit;
    slit.Begin(Eye(), 1280, 720);
    AddWall(slit, -2, 5 * slope(float(column) + 0.6f));
    AddWall(slit, 5 * slope(float(column) + 0.9f), 5 * slope(float(column) + 12));
    EXPECT_FALSE(slit.Hides({8 * slope(float(column) + 0.75f), 0, 8}, 0.001f));
    EXPECT_TRUE(slit.Hides({8 * slope(float(column) - 1.5f), 0, 8}, 0.001f));
    EXPECT_TRUE(slit.Hides({8 * slope(float(column) + 2.5f), 0, 8}, 0.001f));

    // A box in front of a wall, both of one mesh: the box's outline runs over the wall,
    // which still covers what lies behind there.
    MeshGeometry boxed;
    AddBox(boxed, {0, 0, 5}, {4, 4, 0.1f});
    AddBox(boxed, {0, 0, 4}, {1, 1, 1});
    OcclusionBuffer both;
    both.Begin(Eye(), 1280, 720);
    both.AddOccluder(boxed, PartsOf(boxed), Mat4::Identity(), false);
    EXPECT_TRUE(both.Hides({8 * 0.5f / 3.5f, 0, 8}, 0.001f)) << "behind the box's edge";
}

// A closed convex shape put in whole covers the cells its faces would, but none they do
// not, and none nearer than they do; cut by the near plane it goes in face by face.
TEST(OcclusionBufferTest, AConvexShapeCoversWhatItsFacesCoverNoNearer) {
    struct Case {
        const char* what;
        MeshGeometry shape;
        Mat4 model;
        bool cut;  // by the near plane
    };
    const Case cases[] = {
        {"a box turned towards the eye", MakeBox(), Mat4::TRS({0.4f, -0.2f, 3}, Quaternion::Euler(20, 35, 10), {1, 0.6f, 0.8f}), false},
        {"a stretched sphere", MakeSphere(6, 4), Mat4::TRS({-1, 0.3f, 4}, Quaternion::Euler(0, 0, 30), {0.5f, 1.2f, 0.5f}), false},
        {"a capsule seen end on, mirrored", MakeCapsule(6, 1), Mat4::TRS({0, 0, 3}, Quaternion::Euler(80, 0, 0), {-0.4f, 0.5f, 0.4f}), false},
        {"a box round the near plane", MakeBox(), Mat4::TRS({1.2f, 0, 0.6f}, Quaternion::identity(), {1, 1, 1}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool mirrored = c.model.Mirrors();
        OcclusionBuffer faces, whole;
        faces.Begin(Eye(), 1280, 720);
        whole.Begin(Eye(), 1280, 720);
        faces.AddOccluder(c.shape, PartsOf(c.shape), c.model, mirrored);
        whole.AddConvexOccluder(c.shape, PartsOf(c.shape), c.model, mirrored);
        int covered = 0, coveredToo = 0, same = 0;
        for (int row = 0; row < faces.rows(); ++row)
            for (int column = 0; column < faces.columns(); ++column) {
                const float near = faces.DepthAt(column, row), far = whole.DepthAt(column, row);
                covered += !std::isinf(near);
                coveredToo += !std::isinf(far);
                same += near == far;
                if (!std::isinf(far)) EXPECT_GE(far, near) << column << " " << row;
            }
        EXPECT_GT(covered, 100);
        if (c.cut) EXPECT_EQ(same, faces.rows() * faces.columns());
        else EXPECT_GE(coveredToo, covered * 9 / 10) << "its cover is no less than its faces' but at the edges";
    }
}

TEST(OcclusionBufferTest, ACellHoldsAFaceAtTheFarthestItReachesOverTheCell) {
    // A floor 1 m under the eye seen from above its far end: its depth grows fast up the
    // screen. A speck just above it, nearer than the floor's centre of the cell but in
    // front of the floor where it shows, must not be hidden.
    OcclusionBuffer b;
    b.Begin(Eye(), 1280, 720);
    const MeshGeometry plane = MakePlane();
    b.AddOccluder(plane, PartsOf(plane), Mat4::TRS({0, -1, 50}, Quaternion::identity(), {1, 1, 10}), false);
    const float cell = 2 * Eye().tanV / float(b.rows());  // slope up one cell
    for (int row : {b.rows() / 2 - 6, b.rows() / 2 - 3}) {
        const float slope = (float(row) + 0.5f - 0.5f * float(b.rows())) * cell;
        const float top = slope + 0.5f * cell, nearTop = slope + 0.45f * cell;
        EXPECT_GT(b.DepthAt(b.columns() / 2, row), -0.999f / top) << row;
        EXPECT_FALSE(b.Hides({0, -0.98f, -0.98f / nearTop}, 0.001f)) << row;
    }
}

// A person 5 m ahead of the eye with a screen just in front: a body of one board, so that
// it hides what lies behind it as the people near the eye do. Of the person, only the
// pieces that show are drawn.
class ShownPiecesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!session) return;
        GameObject* eye = world.CreateGameObject("Eye");
        eye->transform().SetPosition({0, 1.5f, -5});
        eye->AddComponent<Camera>()->gameObject().SetTag("MainCamera");
        person = Body("Person", {0, 0, 0}, Bounds({0, 1, 0}, {1, 2, 1}),
                      {{"Head", PrimitiveType::Sphere, {0, 0, 0}, {0.3f, 0.3f, 0.3f}, 1.6f},
                       {"Hips", PrimitiveType::Box, {0, 0, 0}, {0.4f, 0.4f, 0.3f}, 1.0f},
                       {"Feet", PrimitiveType::Box, {0, 0, 0}, {0.4f, 0.3f, 0.3f}, 0.15f}},
                      {0.9f, 0.1f, 0.1f, 1});
        screen = Body("Screen", {0, 0, -0.4f}, Bounds({0, 0.7f, 0}, {3, 3, 0.2f}),
                      {{"Board", PrimitiveType::Box, {0, 0, 0}, {3, 1, 0.05f}, 0}}, {0.1f, 0.1f, 0.9f, 1});
    }
    struct Piece {
        const char* bone;
        PrimitiveType shape;
        Vector3 center, size;
        float height;  // of its bone
    };
    GameObject* Body(const char* name, Vector3 at, Bounds bounds, std::vector<Piece> pieces, Color color) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(at);
        std::vector<MeshPiece> meshPieces;
        for (const Piece& p : pieces) {
            world.CreateGameObject(p.bone, &go->transform())->transform().SetLocalPosition({0, p.height, 0});
            meshPieces.push_back({p.bone, p.shape, p.center, p.size});
        }
        auto* r = world.CreateGameObject("Body", &go->transform())->AddComponent<SkinnedMeshRenderer>();
        r->sharedMesh = std::make_shared<Mesh>(name, PrimitiveType::None, bounds, std::vector<std::string>{}, meshPieces);
        r->material()->SetColor(color);
        return go;
    }
    // The screen's board from `bottom` to `top`, in metres above the floor.
    void Board(float bottom, float top) {
        Transform* board = screen->transform().Find("Board");
        board->SetLocalPosition({0, 0.5f * (bottom + top), 0});
        board->SetLocalScale({1, top - bottom, 1});
    }
    // The triangles drawn with and without culling, the pictures the same.
    std::pair<std::size_t, std::size_t> Triangles(const char* what) {
        SceneRenderer& renderer = session->scene();
        renderer.SetOcclusionCulling(false);
        const Picture all = Run();
        const std::size_t whole = renderer.stats().triangles;
        renderer.SetOcclusionCulling(true);
        const Picture culled = Run();
        EXPECT_LE(culled.ChangedFrom(all, 0.05f), 4) << what;
        return {renderer.stats().triangles, whole};
    }

    GameObject* person = nullptr;
    GameObject* screen = nullptr;
};

TEST_F(ShownPiecesTest, OnlyThePiecesThatShowAreDrawn) {
    // Seen through the plane of the screen, the hips take 0.73 to 1.30 m, the feet -0.10
    // to 0.47 m; the head rises above every board here.
    Board(-0.3f, 1.4f);
    const auto [headOnly, whole] = Triangles("hips and feet hidden");
    Board(0.62f, 1.4f);
    const auto [headAndFeet, wholeToo] = Triangles("the hips alone hidden");
    EXPECT_EQ(whole, wholeToo);
    EXPECT_LT(headOnly, headAndFeet);
    EXPECT_LT(headAndFeet, whole) << "pieces apart in the body's mesh, each drawn";
    Board(-3, -2.5f);
    const auto [none, all] = Triangles("nothing hidden");
    EXPECT_EQ(none, all) << "a person in full view is drawn whole";
}

// The full 777 cabin in the window at 1280 x 720, drawn with and without what the
// furniture and the people hide: the pictures must match. CABINDRILL_SHOTS=<folder>
// keeps both.
class OcclusionCullingTest : public WindowTest {
protected:
    OcclusionCullingTest() : WindowTest(1280, 720) {}

    void Compare(const char* scene, int frames, std::size_t hiddenAtLeast) {
        ASSERT_TRUE(world.scenes().LoadScene(scene));
        for (int i = 0; i < frames; ++i) world.Step(0.02);
        SceneRenderer& renderer = session->scene();
        renderer.SetOcclusionCulling(false);
        const Picture all = Drawn();
        renderer.SetOcclusionCulling(true);
        const Picture culled = Drawn();
        if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
            std::string error;
            for (const auto& [picture, name] : {std::pair{&all, "all"}, std::pair{&culled, "culled"}})
                WritePng(std::string(dir) + "/occlusion-" + scene + "-" + name + ".png", picture->width, picture->height,
                        picture->rgba, error);
        }
        EXPECT_LE(culled.ChangedFrom(all, 0.05f), 16) << scene;
        EXPECT_GE(renderer.stats().occluded, hiddenAtLeast) << scene;
    }
};

TEST_F(OcclusionCullingTest, TheSeatedCabinLooksTheSameWithoutWhatItHides) { Compare("RuntimeBench777", 100, 250); }

TEST_F(OcclusionCullingTest, TheWalkingCabinLooksTheSameWithoutWhatItHides) {
    Compare("EvacuationBoeing777300ER", 300, 1500);
}

// What the furniture drew stays in the buffer while neither the eye nor the furniture
// moves; once either does, what it hid must show again.
TEST_F(OcclusionCullingTest, WhatTheFurnitureHidShowsOnceTheEyeOrTheSeatsMove) {
    ASSERT_TRUE(world.scenes().LoadScene("RuntimeBench777"));
    for (int i = 0; i < 100; ++i) world.Step(0.02);
    const std::vector<Camera*> cameras = world.Service<RenderWorld>().cameras();
    ASSERT_EQ(cameras.size(), 1u);
    Camera* camera = cameras.front();
    std::vector<Transform*> seats;
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>())
        if (r->gameObject().name().rfind("SeatBlock (", 0) == 0) seats.push_back(&r->transform());
    ASSERT_FALSE(seats.empty());
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the eye turns", [&] { camera->transform().Rotate({0, 8, 0}); }},
        {"the eye rises", [&] { camera->transform().Translate({0, 0.3f, 0}); }},
        {"the seats sink under the floor", [&] {
             for (Transform* t : seats) t->SetPosition(t->position() + Vector3{0, -3, 0});
         }},
    };
    SceneRenderer& renderer = session->scene();
    for (const Case& c : cases) {
        renderer.SetOcclusionCulling(true);
        Drawn();
        c.change();
        const Picture culled = Drawn();
        renderer.SetOcclusionCulling(false);
        const Picture all = Drawn();
        EXPECT_LE(culled.ChangedFrom(all, 0.05f), 16) << c.what;
    }
}

}  // namespace
}  // namespace engine
