#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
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
    EXPECT_EQ(pieces[2].shape, PrimitiveType::Box);

    const auto& bones = legs->bones();
    ASSERT_EQ(bones.size(), 3u);
    EXPECT_EQ(bones[0].get(), world.Find("Person/Bip001 Pelvis"));
    EXPECT_EQ(bones[1].get(), world.Find("Person/Bip001 Pelvis/Bip001 L Thigh"));
    EXPECT_EQ(bones[2].get(), nullptr);
    EXPECT_TRUE(log.Contains("no bone 'Bip001 R Thigh' below 'Person'"));
    std::size_t lines = log.Lines().size();
    legs->bones();
    EXPECT_EQ(log.Lines().size(), lines) << "looked up once";
}

}  // namespace
