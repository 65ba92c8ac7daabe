/*
 * Lays short texts out against a font atlas and checks the text, position and size of the placed
 * pieces, with nothing drawn. The fixture builds the font before each test, Lay sends a single
 * white run through LayOutText in a box at (10, 100), and Width measures a piece with that same
 * font, so width checks follow the font in use.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>

#include "engine/desktop/TextLayout.h"
#include "engine/desktop/UiFonts.h"

namespace engine {
namespace {

// The interface font's metrics, built without a window.
class TextLayoutTest : public ::testing::Test {
protected:
    TextLayoutTest() : fonts(atlas, FindInterfaceFont()) {
        // The characters have to be asked for before Build.
        fonts.Want("系好安全带保持冷静");
        fonts.Build();
    }
    std::vector<PlacedText> Lay(const std::string& text, float width, Vector2 align = {0, 0}, int size = 20) {
        return LayOutText({{text, Color::white(), size}}, *fonts.font(), 1.0f, 10, 100, width, 200, align);
    }
    float Width(const PlacedText& p) {
        return fonts.font()->CalcTextSizeA(p.size, FLT_MAX, 0, p.text.c_str(), p.text.c_str() + p.text.size()).x;
    }

    // Declared before fonts, which is constructed on it, so the atlas is also destroyed last.
    ImFontAtlas atlas;
    UiFonts fonts;
};

TEST_F(TextLayoutTest, WordsWrapAtSpacesWithinTheBox) {
    auto pieces = Lay("Allacciate le cinture di sicurezza e restate calmi", 150);
    ASSERT_GT(pieces.size(), 2u);
    std::string joined;
    for (const PlacedText& p : pieces) {
        EXPECT_LE(Width(p), 150.5f) << p.text;
        EXPECT_NE(p.text.front(), ' ') << "no line starts with a space";
        EXPECT_NE(p.text.back(), ' ') << "nor ends with one";
        EXPECT_EQ(p.x, 10);
        // The space at a break belongs to neither line, so one is put back between pieces to
        // compare with the input.
        joined += (joined.empty() ? "" : " ") + p.text;
    }
    EXPECT_EQ(joined, "Allacciate le cinture di sicurezza e restate calmi") << "every word whole, in order";
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_GT(pieces[i].y, pieces[i - 1].y);
}

TEST_F(TextLayoutTest, ChineseBreaksBetweenAnyTwoCharactersAndLineBreaksHold) {
    // The text has no spaces, and 70 / 20 leaves room for three full-width characters, so its ten
    // characters have to break between characters.
    auto pieces = Lay("系好安全带，保持冷静", 70);  // room for three characters of 20 pixels
    ASSERT_GE(pieces.size(), 3u);
    for (const PlacedText& p : pieces) EXPECT_LE(Width(p), 70.5f) << p.text;

    // Two characters need about 40 of the 500 pixels, so only the line break can split them.
    auto lines = Lay("系好\n保持", 500);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "系好");
    EXPECT_EQ(lines[1].text, "保持");
    EXPECT_GT(lines[1].y, lines[0].y);
}

TEST_F(TextLayoutTest, AlignmentAndRunsOfOtherSizes) {
    auto centred = Lay("calmi", 300, {0.5f, 0.5f});
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_NEAR(centred[0].x - 10 + Width(centred[0]) / 2, 150, 1) << "centred across";
    // The box runs from 100 to 300, so a centred 20 pixel line starts near 190.
    EXPECT_GT(centred[0].y, 100 + 80) << "and down the 200 pixel box";
    auto right = Lay("calmi", 300, TextAlign(ui::TextAlignment::Right, false));
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(right[0].x - 10 + Width(right[0]), 300, 1) << "right texts end at the box's side";
    EXPECT_NEAR(right[0].y, 100, 1) << "from the top";

    // A button's label is centred unless it is set to a side; other texts start top left.
    EXPECT_EQ(TextAlign(ui::TextAlignment::Auto, true), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(TextAlign(ui::TextAlignment::Left, true), (Vector2{0, 0}));
    EXPECT_EQ(TextAlign(ui::TextAlignment::Auto, false), (Vector2{0, 0}));
    EXPECT_EQ(TextAlign(ui::TextAlignment::Center, false), (Vector2{0.5f, 0.5f}));

    auto runs = ui::ParseRichText("piccolo <size=40>GRANDE</size>", Color::white(), 20);
    auto pieces = LayOutText(runs, *fonts.font(), 2.0f, 0, 0, 1000, 100, {0, 0});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size, 40) << "sizes scale with the canvas";
    EXPECT_EQ(pieces[1].size, 80);
    EXPECT_GT(pieces[0].y, pieces[1].y) << "the small run sits down on the line of the large one";
    // The line starts at 0, so the large run's x is the small run's width, including the space
    // after "piccolo".
    EXPECT_NEAR(pieces[1].x, Width(pieces[0]), 1) << "one after the other";
}

}  // namespace
}  // namespace engine
