/*
 * Checks how renderers and scene files share, copy and edit materials, and how pictures become
 * textures whose pixels can be read and changed. Tests that need files write them through
 * TempAssets first and then load them by names without an extension. Equal pointers stand for one
 * shared object and unequal ones for a copy, so many checks compare identity rather than content.
 * Failures show up as results and logged lines, which is why a LogCapture is set up before the
 * calls whose warnings are checked.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// Takes the material by value and moves it on, so a caller that passes a named pointer, as with
// strip, keeps its own reference to compare against later.
MeshRenderer* AddRenderer(World& world, const char* name, MaterialPtr m) {
    auto* r = world.CreateGameObject(name)->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(m));
    return r;
}

TEST(MaterialTest, OwnCopyLeavesTheSharedMaterialAndItsOtherUsersAlone) {
    World world;
    auto strip = Material::Create("Particles/Alpha Blended", "Strip");
    auto* a = AddRenderer(world, "A", strip);
    auto* b = AddRenderer(world, "B", strip);

    // The first call to material() makes the copy and puts it in the renderer's slot, which is why
    // sharedMaterial() returns the copy too from then on.
    MaterialPtr own = a->material();
    EXPECT_NE(own, strip);
    EXPECT_EQ(own->name(), "Strip (Instance)");
    EXPECT_EQ(a->material(), own) << "the copy is made once";
    EXPECT_EQ(a->sharedMaterial(), own);

    own->SetColor("_TintColor", Color::red());
    // Nothing here has set the tint on strip, so half grey is the value it was created with; red
    // showing up would mean that the copy still shares its properties.
    EXPECT_EQ(strip->GetColor("_TintColor"), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(b->sharedMaterial()->GetColor("_TintColor"), Color(0.5f, 0.5f, 0.5f, 0.5f));

    // Through the shared material every user but the one with its own copy changes.
    b->sharedMaterial()->SetColor("_TintColor", Color::green());
    EXPECT_EQ(strip->GetColor("_TintColor"), Color::green());
    EXPECT_EQ(a->material()->GetColor("_TintColor"), Color::red());

    // A clone references what the original references, its copy included.
    auto* clone = world.Instantiate(a->gameObject())->GetComponent<MeshRenderer>();
    EXPECT_EQ(clone->sharedMaterial(), own);
    // The clone arrives holding a's copy, but that copy is not the clone's own, so asking for
    // material() has to make another one.
    EXPECT_NE(clone->material(), own);
}

TEST(MaterialTest, PropertiesShaderSwapAndMissingNames) {
    auto m = Material::Create("Diffuse", "Sphere");
    ASSERT_TRUE(m);
    m->SetColor(Color::blue());
    m->SetMainTextureOffset({0.25f, 0});
    EXPECT_TRUE(m->HasProperty("_Color"));
    EXPECT_FALSE(m->HasProperty("_Illum"));

    // Swapping the shader keeps what was set and adds the new shader's own properties.
    ASSERT_TRUE(m->SetShader("Self-Illumin/Diffuse"));
    EXPECT_EQ(m->shader().name(), "Self-Illumin/Diffuse");
    EXPECT_EQ(m->color(), Color::blue());
    EXPECT_EQ(m->mainTextureOffset(), Vector2(0.25f, 0));
    EXPECT_TRUE(m->HasProperty("_Illum"));

    // Starts after the successful swap, so the line count further down covers only the refused
    // shader and the missing property.
    LogCapture log;
    EXPECT_FALSE(m->SetShader("Toon/Nothing"));
    // A refused swap leaves the material on the shader it had.
    EXPECT_EQ(m->shader().name(), "Self-Illumin/Diffuse");
    EXPECT_TRUE(log.Contains("Toon/Nothing"));

    EXPECT_EQ(m->GetColor("_Hurt"), Color::black());
    EXPECT_EQ(m->GetColor("_Hurt"), Color::black());
    // Two lines in all: one from the refused SetShader and one from the first read of _Hurt, with
    // the second read adding none. The count has to stay ahead of the Create below, which also
    // fails on an unknown shader.
    EXPECT_EQ(log.Lines().size(), 2u) << "one warning per material and name";
    EXPECT_TRUE(log.Contains("no property '_Hurt'"));
    EXPECT_EQ(Material::Create("Toon/Nothing"), nullptr);
}

TEST(MaterialTest, SceneFilesShareMaterialFilesAndDescribeInlineOnes) {
    TempAssets assets;
    assets.Write("Materials/Strip.json", R"({"shader": "Standard", "properties": {"_Color": "#FFFF00"}})");
    assets.Write("Materials/Bad.json", R"({"shader": "Toon/Nothing"})");
    assets.Write("GUI/Wound.png", "");
    assets.Write("Scenes/Cabin.json", R"({"objects": [
      {"name": "L1", "components": [{"type": "MeshRenderer", "materials": ["Materials/Strip"]}]},
      {"name": "L2", "components": [{"type": "MeshRenderer", "materials": ["Materials/Strip"]}]},
      {"name": "Face", "components": [{"type": "MeshRenderer", "materials": [
          {"shader": "Character/Passenger", "properties": {"_MainColor": [1, 0.5, 0.5], "_Hurt": "GUI/Wound"}}]}]},
      {"name": "Seat", "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "color": "#FF0000"}]},
      {"name": "Broken", "components": [{"type": "MeshRenderer", "materials": ["Materials/Bad", "Materials/None"]}]}
    ]})");
    World world;
    LogCapture log;
    // Loading succeeds even though Broken names a material with an unknown shader and one with no
    // file; both problems only reach the log, checked at the end.
    ASSERT_TRUE(world.scenes().LoadScene("Cabin"));
    auto renderer = [&](const char* n) { return world.Find(n)->GetComponent<MeshRenderer>(); };

    EXPECT_EQ(renderer("L1")->sharedMaterial(), renderer("L2")->sharedMaterial());
    // The file's #FFFF00 has no alpha, which reads as 1: FF, FF, 00 becomes (1, 1, 0, 1).
    EXPECT_EQ(renderer("L1")->sharedMaterial()->color(), Color(1, 1, 0, 1));
    EXPECT_EQ(renderer("L1")->sharedMaterial()->assetPath(), "Materials/Strip");

    auto face = renderer("Face")->sharedMaterial();
    EXPECT_EQ(face->GetColor("_MainColor"), Color(1, 0.5f, 0.5f, 1));
    // The scene says GUI/Wound and the file is GUI/Wound.png. The file is empty, yet a texture
    // still comes back, named after the last part of the path.
    ASSERT_TRUE(face->GetTexture("_Hurt"));
    EXPECT_EQ(face->GetTexture("_Hurt")->name(), "Wound");
    EXPECT_EQ(face->GetTexture("_Diffuse"), nullptr);

    // A shape without a material gets its own in the colour the file gives.
    EXPECT_EQ(renderer("Seat")->sharedMaterial()->color(), Color::red());
    EXPECT_EQ(renderer("Seat")->mesh->primitive(), PrimitiveType::Cylinder);

    EXPECT_TRUE(log.Contains("Materials/Bad.json: no shader named 'Toon/Nothing'"));
    EXPECT_TRUE(log.Contains("Materials/None"));
}

TEST(TextureTest, PicturesByPathAndByFolder) {
    TempAssets assets;
    assets.Write("Medals/GoldMedal.png", "");
    assets.Write("Medals/BronzeMedal.jpg", "");
    assets.Write("Medals/notes.txt", "");
    World world;
    auto gold = Texture::Load("Medals/GoldMedal");
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->name(), "GoldMedal");
    EXPECT_EQ(Texture::Load("Medals/GoldMedal"), gold) << "loaded once";

    auto all = Texture::LoadAll("Medals");
    // Of the three files only the two pictures count; notes.txt is left out. BronzeMedal comes
    // first although GoldMedal was written and loaded first, so the order follows the names.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "BronzeMedal");
    EXPECT_EQ(all[1], gold);
    EXPECT_TRUE(Texture::LoadAll("Nowhere").empty());

    LogCapture log;
    EXPECT_EQ(Texture::Load("Medals/SilverMedal"), nullptr);
    EXPECT_TRUE(log.Contains("No picture 'Medals/SilverMedal'"));
}

// Rows run from the bottom, as texture coordinates do; the drawing sees set pixels once applied.
TEST(TextureTest, PixelsOfFilesAndOfCode) {
    TempAssets assets;
    const unsigned char redOverGreen[2 * 4] = {255, 0, 0, 255, 0, 255, 0, 128};  // 1 x 2, top row first
    std::filesystem::create_directories(assets.root() / "GUI");
    // The last argument is the row stride in bytes: one pixel of four channels makes 4.
    ASSERT_TRUE(stbi_write_png((assets.root() / "GUI/Flag.png").c_str(), 1, 2, 4, redOverGreen, 4));
    assets.Write("GUI/Broken.png", "not a picture");
    World world;
    auto flag = Texture::Load("GUI/Flag");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->width(), 1);
    EXPECT_EQ(flag->height(), 2);
    // The file's second row, half transparent green, is the bottom one and so becomes y = 0; the
    // red top row becomes y = 1.
    EXPECT_EQ(flag->GetPixel(0, 0), Color(0, 1, 0, 128 / 255.0f));
    EXPECT_EQ(flag->GetPixel(0, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(flag->GetPixel(5, -3), flag->GetPixel(0, 0)) << "clamped to the edges";
    EXPECT_EQ(flag->revision(), 0u) << "read, not changed: the window keeps the file";
    flag->SetPixel(0, 1, Color::blue());
    // Reads clamp but writes do not: if x = 1 were clamped to 0, this white would replace the blue
    // just set at (0, 1) and the check below would fail.
    flag->SetPixel(1, 1, Color::white());  // outside
    flag->Apply();
    EXPECT_EQ(flag->revision(), 1u);
    EXPECT_EQ(flag->GetPixel(0, 1), Color::blue());

    LogCapture log;
    auto broken = Texture::Load("GUI/Broken");
    // A file that cannot be decoded still gives a texture, but one of width 0 without pixels, so a
    // caller cannot rely on the null check alone.
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->width(), 0);
    EXPECT_TRUE(broken->GetPixels().empty());

    auto made = Texture::Create("Made", 2, 2);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPixel(1, 1), Color::clear());
    // A 2 x 2 texture needs exactly 4 colours, so 3 are refused.
    EXPECT_FALSE(made->SetPixels(std::vector<Color>(3, Color::red())));
    EXPECT_TRUE(log.Contains("Texture 'Made' is 2 x 2 pixels; 3 were given"));
    EXPECT_NE(made->id(), flag->id());
    // Zero, negative and too large sizes are all refused. The first entry spells out std::pair so
    // that the type of the whole list can be deduced from it.
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {9000, 2}}) EXPECT_EQ(Texture::Create("Bad", w, h), nullptr) << w;
    EXPECT_TRUE(log.Contains("No texture 'Bad' of 0 x 4 pixels"));
}

}  // namespace
