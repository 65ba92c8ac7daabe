/*
 * Checks skinned meshes described inside scene files: pieces that hang on named bones, and blend
 * shapes that change the bounds. Each test writes a scene, loads it into a World and reads the
 * resulting mesh back through its renderer. Each scene also holds an object called Bad with a
 * faulty mesh, which must be logged without making the load fail. The second test goes on to write
 * the mesh out and read it in again, to show that the shapes survive.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// A body of pieces finds its bones below the character, whatever the depth.
TEST(SkinnedBodyTest, PiecesFollowTheBonesTheyName) {
    TempAssets assets;
    assets.Write("Scenes/Body.json", R"({"objects": [
      {"name": "Person", "children": [
        {"name": "Bip001 Pelvis", "position": [0, 1, 0], "children": [
          {"name": "Bip001 L Thigh", "position": [-0.1, 0, 0]}]},
        {"name": "Legs", "components": [{"type": "SkinnedMeshRenderer", "mesh": {"name": "Legs", "pieces": [
          {"bone": "Bip001 Pelvis", "primitive": "Box", "center": [0, 0.1, 0], "size": [0.3, 0.2, 0.2]},
          {"bone": "Bip001 L Thigh", "primitive": "Capsule"},
          {"bone": "Bip001 R Thigh"}]}}]}]},
      {"name": "Bad", "components": [{"type": "SkinnedMeshRenderer", "mesh": {"pieces": [{"primitive": "Box"}]}}]}
    ]})");
    World world;
    LogCapture log;
    ASSERT_TRUE(world.scenes().LoadScene("Body"));
    EXPECT_TRUE(log.Contains("mesh piece: 'bone' must name a bone")) << "the file and the problem are named";

    auto* legs = world.Find("Person/Legs")->GetComponent<SkinnedMeshRenderer>();
    const auto& pieces = legs->sharedMesh->pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].center, Vector3(0, 0.1f, 0));
    EXPECT_EQ(pieces[1].size, Vector3(1, 2, 1)) << "a piece without a size keeps its primitive's";
    // The third piece names only a bone, so its shape falls back to a box.
    EXPECT_EQ(pieces[2].shape, PrimitiveType::Box);

    const auto& bones = legs->bones();
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_EQ(bones[0].get(), world.Find("Person/Bip001 Pelvis"));
    EXPECT_EQ(bones[1].get(), world.Find("Person/Bip001 Pelvis/Bip001 L Thigh"));
    // A bone that is not found leaves a null in its place, so bones[i] still belongs to pieces[i];
    // code that walks the bones has to expect nulls.
    EXPECT_EQ(bones[2].get(), nullptr);
    EXPECT_TRUE(log.Contains("no bone 'Bip001 R Thigh' below 'Person'"));
    // Loading and the first lookup have already logged lines, so the count is taken here and
    // compared rather than checked against a fixed number.
    std::size_t lines = log.Lines().size();
    legs->bones();
    EXPECT_EQ(log.Lines().size(), lines) << "looked up once";
}

// A blend shape may reshape its primitive: the bounds move from the mesh's own (weight 0)
// to the shape's (weight 100), and a scene written back keeps them.
TEST(SkinnedBodyTest, BlendShapesReshapeTheirPrimitive) {
    TempAssets assets;
    assets.Write("Scenes/Vest.json", R"({"objects": [
      {"name": "Vest", "components": [{"type": "SkinnedMeshRenderer", "mesh": {"name": "Vest", "primitive": "Box",
        "center": [0, 1, 0.2], "size": [0.5, 0.3, 0.4],
        "blendShapes": ["Tint", {"name": "Deflated", "center": [0, 1, 0], "size": [0.4, 0.3, 0.2]}]}}]},
      {"name": "Bad", "components": [{"type": "SkinnedMeshRenderer", "mesh": {"blendShapes": [{"size": [1, 1, 1]}]}}]}
    ]})");
    World world;
    LogCapture log;
    ASSERT_TRUE(world.scenes().LoadScene("Vest"));
    EXPECT_TRUE(log.Contains("a blend shape is a name or"));
    MeshPtr mesh = world.Find("Vest")->GetComponent<SkinnedMeshRenderer>()->sharedMesh;
    // The morphs are checked before the shape calls below, which make sense only for a mesh that
    // has blend shapes.
    ASSERT_TRUE(mesh && mesh->morphs());
    EXPECT_EQ(mesh->GetBlendShapeIndex("Deflated"), 1);
    EXPECT_EQ(mesh->GetBlendShapeBounds(0), nullptr) << "a name alone reshapes nothing";
    // Weights run from 0 to 100, one per shape in file order, and an empty list counts as all
    // zero. At {0, 50} Deflated is half applied: centre z goes from 0.2 to 0.1, width from 0.5 to
    // 0.45 and depth from 0.4 to 0.3. Tint at 100 moves nothing, as it has no bounds.
    struct Case {
        std::vector<float> weights;
        Vector3 center, size;
    } cases[] = {{{}, {0, 1, 0.2f}, {0.5f, 0.3f, 0.4f}},
                 {{100, 0}, {0, 1, 0.2f}, {0.5f, 0.3f, 0.4f}},
                 {{0, 100}, {0, 1, 0}, {0.4f, 0.3f, 0.2f}},
                 {{0, 50}, {0, 1, 0.1f}, {0.45f, 0.3f, 0.3f}}};
    for (const Case& c : cases) {
        Bounds b = mesh->MorphedBounds(c.weights);
        for (int i = 0; i < 3; ++i) {
            // Blended floats need not match to the bit, hence the small tolerance.
            EXPECT_NEAR(b.center[i], c.center[i], 1e-5f) << c.weights.size();
            EXPECT_NEAR(b.size()[i], c.size[i], 1e-5f) << c.weights.size();
        }
    }
    MeshPtr back;
    // This mesh refers to no scene objects, so both lookups can return null; any error while
    // reading fails the test.
    struct : LoadContext {
        GameObject* ResolveObject(std::string_view) override { return nullptr; }
        GameObject* ResolveTemplate(std::string_view) override { return nullptr; }
        void Error(std::string message) override { ADD_FAILURE() << message; }
    } ctx;
    FieldCodec<MeshPtr>::Read(FieldCodec<MeshPtr>::Write(mesh), back, ctx);
    ASSERT_TRUE(back && back->GetBlendShapeBounds(1));
    // Compared with the loaded mesh rather than with literals, so the check is about the round
    // trip alone.
    EXPECT_EQ(back->GetBlendShapeBounds(1)->size(), mesh->GetBlendShapeBounds(1)->size());
    EXPECT_EQ(back->GetBlendShapeName(0), "Tint");
}

}  // namespace
