/*
 * Builds small pages of widgets in a window, runs frames and judges the painter by the pixels read
 * back. The fixture puts a black backdrop on a canvas first, so whatever is lit in a region comes
 * from the widgets a test adds. Widgets are placed from the bottom-left corner while pictures are
 * read from the top, so regions are flipped before they are measured. Changes made to a widget or
 * texture between two runs show in the next picture.
 */
#include "tests/desktop/WindowTest.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image_write.h>

#include "engine/core/GameObject.h"
#include "engine/desktop/UiPainter.h"
#include "engine/render/Overlay.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Utility.h"
#include "support/TempAssets.h"

namespace engine {
namespace {

// A page over a black screen: widgets placed in pixels from the bottom-left corner.
class UiPainterTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one goes on and has to
        // stop by itself when there is no session.
        if (!session) return;
        canvas = world.CreateGameObject("Page");
        canvas->AddComponent<ui::Canvas>();
        Widget("Backdrop", canvas, 0, 0, kWidth, kHeight)->AddComponent<ui::Image>()->color = Color::black();
    }
    GameObject* Widget(const char* name, GameObject* parent, float x, float y, float w, float h) {
        GameObject* go = world.CreateGameObject(name, &parent->transform());
        auto* rt = go->AddComponent<ui::RectTransform>();
        // With both anchors and the pivot in the parent's bottom-left corner, anchoredPosition is
        // the widget's own corner and sizeDelta its full size.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return go;
    }
    ui::Text* Label(GameObject* parent, float x, float y, float w, float h, std::string text, int size) {
        auto* t = Widget("Label", parent, x, y, w, h)->AddComponent<ui::Text>();
        t->text = std::move(text);
        t->fontSize = size;
        return t;
    }
    // A region in pixels from the bottom-left corner, as shares of the picture from the top.
    static int Bright(const Picture& p, float x0, float y0, float x1, float y1, float by = 0.4f) {
        // The upper edge y1 becomes the first row: y from 200 to 280 in the 360 pixel window gives
        // shares 0.22 to 0.44, about rows 80 to 160. A pixel counts when one of its channels is
        // above `by`.
        return p.CountUnlike(Color::black(), by, x0 / kWidth, 1 - y1 / kHeight, x1 / kWidth, 1 - y0 / kHeight);
    }

    // Parent of the tests' widgets; stays null when no window opened.
    GameObject* canvas = nullptr;
};

TEST_F(UiPainterTest, ChineseTextShowsItsGlyphsWhereTheTextIs) {
    const std::string words = "紧急出口";
    Label(canvas, 40, 200, 400, 80, words, 48);
    Picture p = Run();
    ASSERT_TRUE(session->painter().fonts().hasFontFile()) << "a font with Chinese characters is installed";
    for (const char* c : {"紧", "急", "出", "口"}) {
        unsigned code = 0;
        ImTextCharFromUtf8(&code, c, nullptr);
        // The lookup without fallback gives null for a missing character. A substitute glyph would
        // also light pixels, so the pixel count below could not tell the difference.
        EXPECT_NE(session->painter().fonts().font()->FindGlyphNoFallback(ImWchar(code)), nullptr) << c;
    }
    // Four glyphs of 48 pixels: their strokes cover a good part of the first 200 pixels.
    int inside = Bright(p, 40, 200, 240, 280);
    EXPECT_GT(inside, 1500) << "glyph pixels in the text's first line";
    EXPECT_EQ(Bright(p, 40, 0, 640, 190), 0) << "nothing below the text";
    // Four characters of 48 pixels end near x = 40 + 192 = 232, well before 300.
    EXPECT_EQ(Bright(p, 300, 200, 640, 280), 0) << "nothing beyond its four characters";
}

TEST_F(UiPainterTest, RichTextColoursAndCanvasGroupAlpha) {
    GameObject* panel = Widget("Panel", canvas, 0, 0, kWidth, kHeight);
    Label(panel, 40, 200, 560, 80, "<color=#FF0000FF>红色</color><color=#00FF00FF>绿色</color>", 48);
    auto* group = panel->AddComponent<ui::CanvasGroup>();
    Picture p = Run();
    // The red half lies left of the green half.
    auto region = [](const Picture& pic, float x0, float x1) {
        return pic.Mean(x0 / kWidth, 1 - 280.0f / kHeight, x1 / kWidth, 1 - 200.0f / kHeight);
    };
    // Each colour has two characters, about 96 pixels, so they meet near x = 136. The regions stop
    // at 125 and start again at 145 to keep the neighbour's edge out of the mean.
    Color left = region(p, 40, 125), right = region(p, 145, 230);
    EXPECT_GT(left.r, 0.05f);
    // Compared as a ratio, because the black between the strokes lowers the whole mean and its
    // level depends on the font.
    EXPECT_LT(left.g, left.r * 0.1f);
    EXPECT_GT(right.g, 0.05f);
    EXPECT_LT(right.r, right.g * 0.1f);

    group->alpha = 0.5f;
    Color faded = region(Run(), 40, 125);
    EXPECT_NEAR(faded.r, left.r * 0.5f, 0.02f) << "half the group's alpha, half the colour over black";
    group->alpha = 0;
    // The low threshold of 0.02 also catches faint remains of the text anywhere in the window.
    EXPECT_EQ(Bright(Run(), 0, 0, kWidth, kHeight, 0.02f), 0);
}

TEST_F(UiPainterTest, ImagesShowTheirPicturesOrColoursAndScrollViewsClip) {
    TempAssets assets;
    const std::uint8_t green[4 * 4 * 3] = {
#define G 0, 200, 0
        G, G, G, G, G, G, G, G, G, G, G, G, G, G, G, G
#undef G
    };
    std::filesystem::create_directories(assets.root() / "GUI");
    // The last argument is the row stride, 4 pixels of 3 bytes. The file has to exist before Load,
    // which names it from the asset root without its extension.
    ASSERT_TRUE(stbi_write_png((assets.root() / "GUI/Go.png").c_str(), 4, 4, 3, green, 12));

    auto* pictured = Widget("Go", canvas, 20, 20, 100, 100)->AddComponent<ui::Image>();
    pictured->sprite = Texture::Load("GUI/Go");
    ASSERT_TRUE(pictured->sprite);
    auto* plain = Widget("Plain", canvas, 200, 20, 100, 100)->AddComponent<ui::Image>();
    plain->color = {0, 0, 1, 1};

    // A 100 pixel high view onto a 300 pixel high red list.
    GameObject* view = Widget("View", canvas, 400, 20, 100, 100);
    auto* scroll = view->AddComponent<ui::ScrollRect>();
    // Relative to the view the list runs from -200 to 100, so its top edge meets the view's top
    // and 200 pixels hang below.
    GameObject* content = Widget("Content", view, 0, -200, 100, 300);
    content->AddComponent<ui::Image>()->color = {1, 0, 0, 1};
    scroll->content = content->GetComponent<ui::RectTransform>();

    Picture p = Run();
    // Averages an 80 pixel square. Starting 10 pixels inside a 100 pixel widget, as (30, 30) does
    // for the one at (20, 20), it keeps clear of the edges.
    auto mean = [&](float x, float y) { return p.Mean(x / kWidth, 1 - (y + 80) / kHeight, (x + 80) / kWidth, 1 - y / kHeight); };
    EXPECT_NEAR(mean(30, 30).g, 200 / 255.0f, 0.02f) << "the picture";
    EXPECT_NEAR(mean(210, 30).b, 1.0f, 0.02f) << "no picture: the image's colour";
    EXPECT_NEAR(mean(410, 30).r, 1.0f, 0.02f) << "the list inside its view";
    EXPECT_EQ(Bright(p, 400, 130, 500, 360), 0) << "the list does not show above its view";
}

TEST_F(UiPainterTest, SliderShowsItsValue) {
    GameObject* bar = Widget("Volume", canvas, 100, 100, 400, 20);
    auto* slider = bar->AddComponent<ui::Slider>();
    slider->SetValue(0.75f);
    Picture p = Run();
    // The knob, a white disc, sits three quarters along.
    EXPECT_GT(Bright(p, 390, 95, 410, 125, 0.8f), 100);
    EXPECT_EQ(Bright(p, 150, 95, 250, 125, 0.8f), 0) << "no knob a quarter along";
}

// Draws its picture over the frame every frame it runs, as immediate drawing wants.
class QuadDrawer : public Component {
public:
    TexturePtr picture;
    // Asks for a 100 pixel picture around the window's centre at half alpha. The request holds for
    // one frame, so it is repeated in each Update.
    void Update() override { Utility::DrawQuadTexture(picture, 320, 180, 100, 0.5f, 1); }
};

TEST_F(UiPainterTest, OverlayPicturesGoOverTheInterfaceForTheFramesThatDrawThem) {
    // A green page where the picture will be: the overlay must cover the interface.
    Widget("Under", canvas, 250, 110, 140, 140)->AddComponent<ui::Image>()->color = {0, 1, 0, 1};
    auto* drawer = world.CreateGameObject("Drawer")->AddComponent<QuadDrawer>();
    drawer->picture = Utility::CreateColouredTexture(4, 4, {1, 0, 0, 1});
    // An 80 pixel square around the centre (320, 180), 10 pixels inside the edges of the drawn
    // picture.
    auto inner = [](const Picture& p) { return p.Mean(280 / 640.0f, 1 - 220 / 360.0f, 360 / 640.0f, 1 - 140 / 360.0f); };

    Color c = inner(Run(2));
    // Half red over full green gives (0.5, 0.5, 0). Under the interface the picture would be
    // hidden and the mean would stay pure green.
    EXPECT_NEAR(c.r, 0.5f, 0.03f) << "red at half alpha";
    EXPECT_NEAR(c.g, 0.5f, 0.03f) << "over the green page";

    // Pixels set and applied reach the window.
    drawer->picture->SetPixels(std::vector<Color>(16, {0, 0, 1, 1}));
    drawer->picture->Apply();
    c = inner(Run());
    EXPECT_NEAR(c.b, 0.5f, 0.03f);
    // Red has to be gone as well, which shows that the new pixels replaced the old ones.
    EXPECT_LT(c.r, 0.03f);

    // A disabled component gets no Update, so nothing asks for the picture and the green page
    // shows at full strength again.
    drawer->SetEnabled(false);
    c = inner(Run());
    EXPECT_NEAR(c.g, 1.0f, 0.02f) << "not drawn this frame, not shown";
    EXPECT_LT(c.b, 0.02f);
}

}  // namespace
}  // namespace engine
