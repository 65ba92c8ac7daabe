/*
 * Checks how rectangles are computed, how rich text is split and how a menu loaded from JSON
 * behaves when pressed. The layout test changes one tree step by step, so later expectations build
 * on the anchors, sizes and scale set before them. The text test compares the stripped string with
 * the coloured and sized runs. The scene test writes its assets first, loads them, finds widgets
 * by path, and then follows one toggle from press to draw list.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Press.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "support/TempAssets.h"
#include "UiTestScene.h"

using namespace engine;
using namespace engine::ui;

namespace {

TEST(RectTransformTest, AnchorsPivotSizeAndScale) {
    World world;
    auto* canvas = uitest::MakeCanvas(world, "Canvas");
    auto* page = world.CreateGameObject("Page", &canvas->transform());
    auto* pageRect = page->AddComponent<RectTransform>();
    pageRect->anchorMin = {0, 0};
    pageRect->anchorMax = {1, 1};
    // With stretched anchors sizeDelta is added to the parent's size: 1000 - 100 = 900 wide and
    // 500 - 50 = 450 high.
    pageRect->sizeDelta = {-100, -50};  // 50 and 25 in from each edge
    EXPECT_EQ(pageRect->rect(), Rect(50, 25, 900, 450));

    // Hung from the top-right corner by its own top-right corner.
    auto* badge = world.CreateGameObject("Badge", &page->transform())->AddComponent<RectTransform>();
    // The page's top-right corner is at (950, 475). Ten in from it gives (940, 465) for the
    // badge's own corner, and taking off 80 x 40 leaves (860, 425).
    badge->anchorMin = badge->anchorMax = badge->pivot = {1, 1};
    badge->anchoredPosition = {-10, -10};
    badge->sizeDelta = {80, 40};
    EXPECT_EQ(badge->rect(), Rect(860, 425, 80, 40));

    // A middle-anchored bar resized keeps its centre.
    auto* bar = world.CreateGameObject("Bar", &page->transform())->AddComponent<RectTransform>();
    // The page's centre is (500, 250), so half of 500 x 150 to each side starts the bar at (250,
    // 175).
    bar->SetSize({500, 150});
    EXPECT_EQ(bar->rect(), Rect(250, 175, 500, 150));
    bar->SetSize({0, 150});
    EXPECT_EQ(bar->rect().width, 0);

    // Without a rectangle of its own an object covers its parent's; outside a canvas, nothing.
    auto* plain = world.CreateGameObject("Group", &page->transform());
    EXPECT_EQ(RectTransform::AreaOf(*plain), pageRect->rect());
    EXPECT_EQ(RectTransform::AreaOf(*world.CreateGameObject("Loose")), Rect());

    // At scale 2 the 1000 x 500 screen is only 500 x 250 canvas units. The page insets stay 50 and
    // 25 units, leaving 400 x 200, and screenRect multiplies everything by 2 again.
    canvas->GetComponent<Canvas>()->scaleFactor = 2;
    EXPECT_EQ(pageRect->rect(), Rect(50, 25, 400, 200));
    EXPECT_EQ(pageRect->screenRect(), Rect(100, 50, 800, 400));

    // A canvas of a fixed height scales with the screen's height (500 pixels here).
    canvas->GetComponent<Canvas>()->referenceHeight = 250;
    // The scale is now 500 / 250 = 2, the factor set by hand before, so the page stays where it
    // was.
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scale(), 2);
    EXPECT_EQ(pageRect->screenRect(), Rect(100, 50, 800, 400));
    // The scale drops to 250 / 250 = 1, so the page's unit rectangle is unchanged and its pixels
    // now equal its units.
    RenderWorld::Current().screen.SetResolution(500, 250, false);
    EXPECT_EQ(pageRect->screenRect(), Rect(50, 25, 400, 200)) << "half the screen, half the page";
}

TEST(RichTextTest, TagsStayInTheStringAndSplitItIntoRuns) {
    World world;
    auto* t = uitest::MakeCanvas(world, "Canvas")->AddComponent<Text>();
    t->text = "Score <color=#FF000080><size=30>95</size> points</color> <b>now";
    EXPECT_EQ(t->plainText(), "Score 95 points <b>now") << "an unclosed tag is kept as text";

    Color half(1, 0, 0, 128 / 255.0f);
    // A run ends wherever a tag changes the style. C sits inside both tags and so has the colour
    // and the size, while D falls back to the base white and 14 passed in.
    auto runs = ParseRichText("A<color=#FF000080>B<size=30>C</size></color>D", Color::white(), 14);
    EXPECT_EQ(runs, (std::vector<TextRun>{{"A", Color::white(), 14},
                                          {"B", half, 14},
                                          {"C", half, 30},
                                          {"D", Color::white(), 14}}));
    // None of these tags forms a valid pair: one closes nothing, and the others are never closed.
    // The string comes back unchanged, lone '<' included.
    EXPECT_EQ(StripRichText("1 < 2 </color> <size=x> <color=red>"), "1 < 2 </color> <size=x> <color=red>");
    t->richText = false;
    EXPECT_EQ(t->plainText(), t->text);
}

TEST(UiSceneTest, AMenuFromASceneFileIsPressedByPath) {
    TempAssets assets;
    assets.Write("GUI/Toggle_Active.png", "");
    // The toggle's graphic and the dropdown's captionText are given as full paths to children
    // listed after them, so these links can only be resolved once the children exist.
    assets.Write("Scenes/Menu.json", R"({"objects": [
      {"name": "GUI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Controls", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "sizeDelta": [0, 0]}, {"type": "CanvasGroup", "alpha": 0.5}], "children": [
          {"name": "Toggle_X", "components": [
              {"type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [200, 60]},
              {"type": "Image", "sprite": "GUI/Toggle_Active", "color": "#FFFFFF"},
              {"type": "Toggle", "isOn": false, "graphic": "GUI/Controls/Toggle_X/Check"}],
           "children": [{"name": "Check", "components": [
              {"type": "Image", "imageType": "Filled", "fillAmount": 0.5}]}]},
          {"name": "Place", "components": [
              {"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [200, 60]},
              {"type": "Image"},
              {"type": "Dropdown", "options": ["AirportRunway", "River"], "value": 1,
               "captionText": "GUI/Controls/Place/Label"}],
           "children": [{"name": "Label", "components": [{"type": "Text", "fontSize": 24}]}]}]}]}
    ]})");
    World world;
    ASSERT_TRUE(world.scenes().LoadScene("Menu"));

    auto* toggle = Widget<Toggle>("GUI/Controls/Toggle_X");
    ASSERT_TRUE(toggle);
    auto* check = Widget<Image>("GUI/Controls/Toggle_X/Check");
    EXPECT_FALSE(check->isVisible()) << "shown only while on";
    EXPECT_EQ(check->type, ImageType::Filled);
    EXPECT_EQ(Widget<Image>("GUI/Controls/Toggle_X")->spriteName(), "Toggle_Active");
    // The image's own colour is opaque, so the 0.5 comes wholly from the CanvasGroup on its
    // parent.
    EXPECT_FLOAT_EQ(Widget<Image>("GUI/Controls/Toggle_X")->effectiveAlpha(), 0.5f);
    // The caption was filled during loading from option 1, without any call to set the value.
    EXPECT_EQ(Widget<Text>("GUI/Controls/Place/Label")->text, "River");

    ASSERT_TRUE(Press("GUI/Controls/Toggle_X"));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->isVisible());

    // What a window backend would draw: the canvas's graphics, parents first.
    std::vector<std::string> drawn;
    // Check is in the list only because the press above switched the toggle on. Each parent comes
    // directly before its child, and Toggle_X with its child before its sibling Place.
    for (auto& item : UiSystem::Current().DrawList()) drawn.push_back(item.graphic->gameObject().name());
    EXPECT_EQ(drawn, (std::vector<std::string>{"Toggle_X", "Check", "Place", "Label"}));

    // Zero alpha takes the group's graphics out of the draw list but leaves its blocking and
    // interactable settings alone, so the press below still finds its target.
    world.Find("GUI/Controls")->GetComponent<CanvasGroup>()->alpha = 0;
    EXPECT_TRUE(UiSystem::Current().DrawList().empty());
    EXPECT_TRUE(Press("GUI/Controls/Toggle_X")) << "transparent widgets still work";
}

}  // namespace
