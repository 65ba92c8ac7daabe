/*
 * Paints one frame of a world's interface through ImGui's background draw list. Draw first
 * collects the graphics and makes sure the font atlas holds their characters, and only then opens
 * the ImGui frame. It walks the graphics in list order, each under its own clip rectangle, and
 * adds the parts of sliders, dropdowns and input fields straight after the last graphic beneath
 * them. Overlay pictures follow, then the list goes to OpenGL and the texture cache ages. Frame
 * carries the surface through these steps and turns the widgets' y-up rectangles into ImGui's
 * y-down corners.
 */
#include "engine/desktop/UiPainter.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/desktop/TextLayout.h"
#include "engine/desktop/WidgetGeometry.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
// Sideways shift for each pixel above the bottom of the text: at size 40 the top edge moves 40 *
// 0.2 = 8 pixels right.
constexpr float kItalicSlant = 0.2f;
const Color kListBackground{0.12f, 0.12f, 0.14f, 0.96f};
const Color kListChosen{0.22f, 0.42f, 0.78f, 1};

// The alpha given here replaces the colour's own, so a caller that wants both must multiply them
// first.
ImU32 Colour(Color c, float alpha) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, alpha}); }

// Keep these types in step with DrawOverlays and the bare() calls in Draw: a widget type left out
// here is drawn over everything instead of within its branch.
bool HasOverlay(const GameObject& go) {
    return go.GetComponent<ui::Slider>() || go.GetComponent<ui::Dropdown>() || go.GetComponent<ui::InputField>();
}

// Screen pixels per canvas unit; 1 for an object under no canvas, so sizes then count as pixels.
float CanvasScale(const GameObject& go) {
    ui::Canvas* c = ui::Canvas::RootOf(go);
    return c ? c->scale() : 1.0f;
}
}  // namespace

// One frame's drawing surface: ImGui counts y down from the top, the widgets up from the bottom.
struct UiPainter::Frame {
    World& world;
    ImDrawList* list;
    int width, height;
    // On a surface 600 high, a rectangle with y 100 and height 50 runs from 600 - 100 - 50 = 450
    // down to 500.
    ImVec2 TopLeft(const Rect& r) const { return {r.x, float(height) - r.y - r.height}; }
    ImVec2 BottomRight(const Rect& r) const { return {r.x + r.width, float(height) - r.y}; }
};

std::unique_ptr<UiPainter> UiPainter::Create(std::string& error) {
    std::unique_ptr<UiPainter> p(new UiPainter);
    p->context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(p->context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::optional<FontFace> face = FindInterfaceFont();
    if (!face)
        Debug::Log("no font with Chinese characters (fonts-wqy-microhei, or CABINDRILL_UI_FONT): Chinese shows as '?'");
    // UiFonts keeps a reference to the atlas, which belongs to the context, so it must not be used
    // once the context is destroyed.
    p->fonts_ = std::make_unique<UiFonts>(*io.Fonts, face);
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        // Returning here destroys the half-built painter: its destructor frees the context, and
        // skips the backend's shutdown because backend_ is still false.
        error = "the widget drawing found no OpenGL 3.3";
        return nullptr;
    }
    p->backend_ = true;
    return p;
}

// The OpenGL context must still be current: the backend deletes its objects here, and textures_
// deletes its own when the members are destroyed after this body. The backend goes first because
// its shutdown needs the ImGui context.
UiPainter::~UiPainter() {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    if (backend_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

void UiPainter::Draw(World& world, int width, int height, float dt) {
    auto* ui = world.FindService<ui::UiSystem>();
    auto* overlay = world.FindService<Overlay>();
    if ((!ui && !overlay) || width <= 0 || height <= 0) return;
    ImGui::SetCurrentContext(context_);
    clock_ += dt;
    std::vector<ui::UiSystem::Item> items = ui ? ui->DrawList() : std::vector<ui::UiSystem::Item>{};

    // Want stands left of the || so that it runs for each text even after one has reported a new
    // character; otherwise the rest would wait for later frames and further rebuilds. All this
    // comes before NewFrame, since glyph positions in the atlas must not change under text already
    // put in the draw list.
    bool fresh = false;
    for (const auto& item : items)
        if (auto* t = dynamic_cast<ui::Text*>(item.graphic)) fresh = fonts_->Want(t->text) || fresh;
    // The options are plain strings rather than Text graphics, so the loop above does not meet
    // them. A closed list adds nothing to the atlas.
    for (ui::Dropdown* d : world.FindObjectsOfType<ui::Dropdown>())
        if (d->isExpanded())
            for (const std::string& o : d->options()) fresh = fonts_->Want(o) || fresh;
    if (fresh) {
        fonts_->Build();
        // The texture on the card still shows the old atlas, whose glyphs sat elsewhere, so it has
        // to be replaced before text is drawn.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    // ImGui insists on a positive time step, while a paused world may pass 0.
    io.DeltaTime = std::max(dt, 1e-4f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    Frame f{world, ImGui::GetBackgroundDrawList(), width, height};

    // A widget's own drawing goes over the last graphic of its branch.
    std::map<const GameObject*, std::size_t> lastOf;
    // Later graphics overwrite earlier ones, so a slider with graphics 3, 4 and 5 below it ends
    // with 5. The walk goes on to the root, as one graphic may lie under several such widgets.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (const Transform* t = &items[i].graphic->transform(); t; t = t->parent())
            if (HasOverlay(t->gameObject())) lastOf[&t->gameObject()] = i;

    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        Rect clip = VisibleArea(item.graphic->gameObject(), width, height);
        // False makes this rectangle replace the current clip instead of being cut by it;
        // VisibleArea has already intersected all the scroll views above.
        f.list->PushClipRect(f.TopLeft(clip), f.BottomRight(clip), false);
        if (dynamic_cast<ui::Text*>(item.graphic)) DrawText(f, item);
        else if (dynamic_cast<ui::Image*>(item.graphic)) DrawImage(f, item);
        f.list->PopClipRect();
        for (auto& [widget, last] : lastOf)
            if (last == i) DrawOverlays(f, const_cast<GameObject&>(*widget));
    }
    // Widgets without graphics of their own go over everything.
    auto bare = [&](Component* c) {
        GameObject& go = c->gameObject();
        // A widget found in lastOf has had its turn in the loop above; drawing it again would
        // blend its translucent parts twice.
        if (c->isActiveAndEnabled() && !lastOf.contains(&go) && ui::Canvas::RootOf(go)) DrawOverlays(f, go);
    };
    for (auto* c : world.FindObjectsOfType<ui::Slider>()) bare(c);
    for (auto* c : world.FindObjectsOfType<ui::Dropdown>()) bare(c);
    for (auto* c : world.FindObjectsOfType<ui::InputField>()) bare(c);
    if (overlay) DrawOverlayList(f, *overlay);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Must follow the rendering, because it may delete textures and the draw data names them by
    // id.
    textures_.EndFrame();
}

// Pictures drawn by code go over everything else, in the order drawn.
void UiPainter::DrawOverlayList(Frame& f, const Overlay& overlay) {
    f.list->PushClipRectFullScreen();
    for (const Overlay::Entry& e : overlay.entries()) {
        const UiTextures::Picture& pic = textures_.Get(*e.texture);
        // The entry's own alpha is the whole of it: canvas groups have no say over these pictures.
        ImU32 col = Colour(e.color, e.color.a);
        // ImGui passes the texture through as a pointer-sized handle, which its OpenGL backend
        // turns back into the texture's number.
        if (pic.id)
            f.list->AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t(pic.id)), f.TopLeft(e.rect),
                             f.BottomRight(e.rect), {0, 0}, {1, 1}, col);
        else
            f.list->AddRectFilled(f.TopLeft(e.rect), f.BottomRight(e.rect), col);
    }
    f.list->PopClipRect();
}

// Draw has already tested the graphic's type, which the unchecked cast relies on.
void UiPainter::DrawImage(Frame& f, const ui::UiSystem::Item& item) {
    auto& image = static_cast<ui::Image&>(*item.graphic);
    Rect r = item.screenRect;
    ImVec2 p0 = f.TopLeft(r), p1 = f.BottomRight(r);
    ImVec2 uv0(0, 0), uv1(1, 1);
    // The rectangle and the texture range shrink together, so the picture is cut off at the right
    // and not squeezed: 200 pixels at a fill of 0.25 become 50, showing u from 0 to 0.25.
    if (image.type == ui::ImageType::Filled) {
        float fill = Mathf::Clamp01(image.fillAmount);
        p1.x = p0.x + (p1.x - p0.x) * fill;
        uv1.x = fill;
    }
    ImU32 col = Colour(image.color, item.alpha);
    // An empty path gives a picture with id 0, so an image without a sprite becomes a plain
    // rectangle.
    const UiTextures::Picture& pic = image.sprite ? textures_.Get(*image.sprite) : textures_.Get(std::string_view());
    if (pic.id)
        f.list->AddImage(reinterpret_cast<ImTextureID>(std::uintptr_t(pic.id)), p0, p1, uv0, uv1, col);
    else
        f.list->AddRectFilled(p0, p1, col);
}

// Draws each piece that LayOutText places and keeps the right end of the latest. With nothing to
// place, the result is the left edge of the box.
float UiPainter::DrawRuns(Frame& f, const std::vector<ui::TextRun>& runs, float scale, const Rect& box,
                          Vector2 align, float alpha) {
    ImFont* font = fonts_->font();
    ImVec2 topLeft = f.TopLeft(box);
    float end = topLeft.x;
    for (const PlacedText& p : LayOutText(runs, *font, scale, topLeft.x, topLeft.y, box.width, box.height, align)) {
        ImU32 col = Colour(p.color, p.color.a * alpha);
        // Marks where this piece's vertices begin, so that the slant moves them, including a bold
        // second pass, and leaves earlier text alone.
        int first = f.list->VtxBuffer.Size;
        const char* text = p.text.c_str();
        f.list->AddText(font, p.size, {p.x, p.y}, col, text, text + p.text.size());
        // No bold or italic faces: a second pass a little to the right, and a slant.
        if (p.bold) f.list->AddText(font, p.size, {p.x + std::max(1.0f, p.size / 24), p.y}, col, text, text + p.text.size());
        if (p.italic)
            for (int v = first; v < f.list->VtxBuffer.Size; ++v)
                f.list->VtxBuffer[v].pos.x += (p.y + p.size - f.list->VtxBuffer[v].pos.y) * kItalicSlant;
        end = p.x + font->CalcTextSizeA(p.size, FLT_MAX, 0, text, text + p.text.size()).x;
    }
    return end;
}

void UiPainter::DrawText(Frame& f, const ui::UiSystem::Item& item) {
    auto& text = static_cast<ui::Text&>(*item.graphic);
    // Takes the text's own alpha back out, since DrawRuns multiplies by that of each run: 0.4 for
    // the item and 0.8 for the colour leave 0.5. A colour with alpha 0 hides the whole text,
    // differently coloured runs included.
    float groups = text.color.a > 0 ? item.alpha / text.color.a : 0;
    std::vector<ui::TextRun> runs = text.richText ? ui::ParseRichText(text.text, text.color, text.fontSize)
                                                  : std::vector<ui::TextRun>{{text.text, text.color, text.fontSize}};
    // A button's label sits in its middle unless it is set to a side.
    const Transform* parent = text.transform().parent();
    // Only the direct parent counts; a text deeper inside a button is aligned like any other.
    bool label = parent && parent->gameObject().GetComponent<ui::Button>();
    Vector2 align = TextAlign(text.alignment, label);
    DrawRuns(f, runs, CanvasScale(text.gameObject()), item.screenRect, align, groups);
}

void UiPainter::DrawOverlays(Frame& f, GameObject& go) {
    float alpha = ui::CanvasGroup::Of(go).alpha;
    if (alpha <= 0) return;
    Rect r = ui::RectTransform::ScreenAreaOf(go);
    float scale = CanvasScale(go);

    if (auto* s = go.GetComponent<ui::Slider>(); s && s->isActiveAndEnabled()) {
        ImVec2 p0 = f.TopLeft(r), p1 = f.BottomRight(r);
        // The handle's centre: on a track from 100 to 300, a value of 0.25 puts it at 150.
        float cy = (p0.y + p1.y) * 0.5f, x = p0.x + (p1.x - p0.x) * s->normalizedValue();
        // Half the bar's thickness and also its corner radius, which rounds the ends: a height of
        // 40 gives 4.8, so a bar 9.6 thick.
        float bar = std::max(2.0f, r.height * 0.12f);
        f.list->AddRectFilled({p0.x, cy - bar}, {x, cy + bar}, Colour(Color::white(), 0.45f * alpha), bar);
        float knob = std::clamp(r.height * 0.5f, 6.0f, 22.0f * scale);
        f.list->AddCircleFilled({x, cy}, knob, Colour(Color::white(), alpha), 24);
        f.list->AddCircle({x, cy}, knob, Colour({0.2f, 0.2f, 0.2f, 1}, alpha), 24, 1.5f);
    }
    if (auto* d = go.GetComponent<ui::Dropdown>(); d && d->isActiveAndEnabled() && d->isExpanded()) {
        f.list->PushClipRectFullScreen();
        // DrawRuns multiplies by the scale, so it is divided out here: a widget 60 pixels high at
        // scale 2 gives 15, drawn 30 pixels high.
        int size = d->captionText ? d->captionText->fontSize : int(r.height * 0.5f / scale);
        // Rows and options are matched by index, so there must not be more rows than options.
        std::vector<Rect> rows = d->OptionRects(f.height);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            bool chosen = int(i) == d->value();
            f.list->AddRectFilled(f.TopLeft(rows[i]), f.BottomRight(rows[i]),
                                  Colour(chosen ? kListChosen : kListBackground, alpha));
            // A margin of 8 canvas units on either side, hence 16 off the width.
            Rect inner{rows[i].x + 8 * scale, rows[i].y, rows[i].width - 16 * scale, rows[i].height};
            DrawRuns(f, {{d->options()[i], Color::white(), size}}, scale, inner, {0, 0.5f}, alpha);
        }
        f.list->PopClipRect();
    }
    if (auto* field = go.GetComponent<ui::InputField>(); field && field->isFocused() && field->textComponent) {
        const ui::Text& t = *field->textComponent;
        Rect box = ui::RectTransform::ScreenAreaOf(t.gameObject());
        // Measured by laying the text out again, drawn nowhere.
        ImDrawList scratch(ImGui::GetDrawListSharedData());
        scratch.PushClipRectFullScreen();
        Frame measure{f.world, &scratch, f.width, f.height};
        float x = DrawRuns(measure, {{t.plainText(), t.color, t.fontSize}}, scale, box, {0, 0}, 1);
        // Half a second on and half a second off: shown at 12.3, hidden at 12.7.
        if (std::fmod(clock_, 1.0) < 0.5) {
            ImVec2 top = f.TopLeft(box);
            float h = float(t.fontSize) * scale;
            f.list->AddLine({x + 1, top.y}, {x + 1, top.y + h}, Colour(t.color, alpha), std::max(1.0f, scale));
        }
    }
}

}  // namespace engine
