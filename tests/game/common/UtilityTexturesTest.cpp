/*
 * Checks the texture helpers: making, filling and blending pictures, drawing them into the
 * overlay, and loading them by path or name. Pixel results are compared by channel with a small
 * tolerance, since they come from interpolation. Drawing is checked through the overlay's list of
 * entries, which lasts until the next world step, so a test has to read it before stepping.
 * Loading runs against a temporary asset folder.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#include "game/common/Utility.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

void ExpectNear(Color a, Color b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 1e-4f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-4f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-4f) << what;
    EXPECT_NEAR(a.a, b.a, 1e-4f) << what;
}

TEST(UtilityTexturesTest, ColouredGradientAndBlendedPixels) {
    World world;
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    TexturePtr plain = Utility::CreateColouredTexture(3, 2, red);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width(), 3);
    EXPECT_EQ(plain->GetPixels(), std::vector<Color>(6, red));
    // One revision means that the pixels were applied once, after filling.
    EXPECT_EQ(plain->revision(), 1u) << "applied";
    LogCapture log;
    // A width of zero gives null and exactly one line in the log.
    EXPECT_EQ(Utility::CreateColouredTexture(0, 2, red), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);

    TexturePtr linear = Utility::GenerateGradient(red, blue, Utility::GradientType::Linear);
    ASSERT_EQ(linear->width(), 32);
    ASSERT_EQ(linear->height(), 32);
    ExpectNear(linear->GetPixel(0, 7), red, "left edge");
    ExpectNear(linear->GetPixel(31, 20), blue, "right edge");
    // The colour depends on x alone and runs over 31 steps, so that both edge columns have the
    // pure colours.
    ExpectNear(linear->GetPixel(15, 0), Color::Lerp(red, blue, 15 / 31.0f), "across, not down");
    TexturePtr radial = Utility::GenerateGradient(red, blue, Utility::GradientType::Radial);
    ExpectNear(radial->GetPixel(16, 16), red, "centre");
    ExpectNear(radial->GetPixel(0, 0), blue, "corner, a half diagonal away");
    // Distance is measured from (16, 16) against the half diagonal, sqrt(16² + 16²) = 22.627. The
    // middle of an edge lies 16 away, about 0.71 of the way to blue.
    ExpectNear(radial->GetPixel(16, 0), Color::Lerp(red, blue, 16 / 22.627417f), "edge middle");

    // Half-transparent red over opaque blue where the smaller picture reaches.
    TexturePtr base = Utility::CreateColouredTexture(4, 4, blue);
    TexturePtr over = Utility::CreateColouredTexture(2, 2, {1, 0, 0, 0.5f});
    // One clear pixel shows that zero alpha leaves the base as it was.
    over->SetPixel(1, 1, Color::clear());
    Utility::blendTexture(base, over);
    // Creation was the first revision, and the whole blend adds just one more.
    EXPECT_EQ(base->revision(), 2u);
    ExpectNear(base->GetPixel(0, 0), {0.5f, 0, 0.5f, 1}, "blended by the alpha");
    ExpectNear(base->GetPixel(1, 1), blue, "transparent pixel");
    ExpectNear(base->GetPixel(3, 3), blue, "beyond the smaller picture");
    // Here the base is smaller than the picture laid over it, so only the pixel they share is
    // blended.
    TexturePtr clearBase = Utility::CreateColouredTexture(1, 1, Color::clear());
    Utility::blendTexture(clearBase, over);
    EXPECT_NEAR(clearBase->GetPixel(0, 0).a, 0.5f, 1e-4f) << "over a clear base the alpha is the picture's";
    // A null on either side must be tolerated, and the test only has to get through these calls.
    Utility::blendTexture(nullptr, over);
    Utility::blendTexture(base, nullptr);
}

// What a frame draws stays on the list for that frame only.
TEST(UtilityTexturesTest, DrawsFillTheOverlayOfTheFrame) {
    World world;
    world.Step(0.02);
    ASSERT_TRUE(Screen::Current().SetResolution(1280, 720, false));
    TexturePtr t = Utility::CreateColouredTexture(2, 2, Color::white());
    Overlay& overlay = Overlay::Current();

    // The point is the centre, then come the width, the alpha and the height as a share of the
    // width: 40 wide and 40 * 0.5 = 20 high around (100, 50) gives the corner (80, 40).
    Utility::DrawQuadTexture(t, 100, 50, 40, 0.5f, 0.5f);
    Utility::DrawQuadTexture(t, 0, 0, 10, -1, 2);
    // A null texture adds no entry, so the count below stays at two.
    Utility::DrawQuadTexture(nullptr, 0, 0, 10, -1, 1);
    ASSERT_EQ(overlay.entries().size(), 2u);
    EXPECT_EQ(overlay.entries()[0].rect, Rect(80, 40, 40, 20));
    EXPECT_EQ(overlay.entries()[0].texture, t);
    EXPECT_FLOAT_EQ(overlay.entries()[0].color.a, 0.5f);
    EXPECT_EQ(overlay.entries()[1].rect, Rect(-5, -10, 10, 20));
    EXPECT_FLOAT_EQ(overlay.entries()[1].color.a, 0.5f) << "-1 keeps the alpha set before";

    // A new frame empties the list and also resets the colour to white, so an alpha set earlier
    // does not carry over.
    world.Step(0.02);
    EXPECT_TRUE(overlay.entries().empty());
    EXPECT_EQ(overlay.color, Color::white());

    using V = Utility::VerticalClamp;
    using H = Utility::HorizontalClamp;
    // Clamping stretches the rectangle to the screen's edge and keeps the opposite side in place.
    // On 1280 by 720, Up gives a height of 720 - 100 = 620, Down gives 100 + 50 = 150 from y = 0,
    // and Right gives a width of 1280 - 100 = 1180.
    struct Case {
        V vertical;
        H horizontal;
        Rect expected;
    } cases[] = {
        {V::None, H::None, {100, 100, 50, 50}}, {V::Up, H::None, {100, 100, 50, 620}},
        {V::Down, H::None, {100, 0, 50, 150}},  {V::Both, H::None, {100, 0, 50, 720}},
        {V::None, H::Left, {0, 100, 150, 50}},  {V::None, H::Right, {100, 100, 1180, 50}},
        {V::Both, H::Both, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) Utility::DrawClampedTexture({100, 100, 50, 50}, c.vertical, c.horizontal, t);
    ASSERT_EQ(overlay.entries().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(overlay.entries()[i].rect, cases[i].expected) << i;
}

TEST(UtilityTexturesTest, LoadSpriteByPlaceOrName) {
    // The files are empty: only their paths and names matter to the lookup.
    TempAssets assets;
    for (const char* p : {"GUI/Icons/A.png", "GUI/Icons/B.png", "GUI/Icons/C.png", "GUI/One/Only.png"})
        assets.Write(p, "");
    World world;
    ASSERT_TRUE(Utility::LoadSprite("GUI/Icons"));
    EXPECT_EQ(Utility::LoadSprite("GUI/Icons")->name(), "B") << "the second one below the folder";
    EXPECT_EQ(Utility::LoadSprite("GUI/Icons/A"), Texture::Load("GUI/Icons/A")) << "the picture at the path";
    EXPECT_EQ(Utility::LoadSprite("GUI/Icons", "C"), Texture::Load("GUI/Icons/C"));
    // With a name given, the picture at the path itself is a match too, not only those below it.
    EXPECT_EQ(Utility::LoadSprite("GUI/Icons/A", "A"), Texture::Load("GUI/Icons/A"));

    LogCapture log;
    // Without a name the second picture is wanted, so a folder with a single one yields null and a
    // log line.
    EXPECT_EQ(Utility::LoadSprite("GUI/One"), nullptr);
    EXPECT_EQ(Utility::LoadSprite("GUI/Icons", "D"), nullptr);
    EXPECT_EQ(Utility::LoadSprite("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("No second picture under 'GUI/One'"));
    EXPECT_TRUE(log.Contains("No picture named 'D' at or under 'GUI/Icons'"));
}

}  // namespace
