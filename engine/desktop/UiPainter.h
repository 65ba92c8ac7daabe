#pragma once
#include <memory>
#include <string>

#include "engine/desktop/UiFonts.h"
#include "engine/desktop/UiTextures.h"
#include "engine/ui/UiSystem.h"

struct ImDrawList;
struct ImGuiContext;

namespace engine {

class Overlay;
class World;
namespace ui {
struct TextRun;
}

// Draws a world's widget tree over the frame with Dear ImGui's draw lists, each graphic
// in its own rectangle: images as pictures from the resource store or coloured
// rectangles, texts with their rich-text colours and sizes, the alpha of canvas groups,
// scroll views clipping their content; and what the tree leaves to a window: the handle
// of a slider, the list of an open dropdown, the caret of the field being edited. The
// pictures that code drew on the overlay go over all of it.
class UiPainter {
public:
    // Needs a current context; null with the reason in `error` when ImGui cannot draw.
    static std::unique_ptr<UiPainter> Create(std::string& error);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    void Draw(World& world, int width, int height, float deltaTime);

    const UiFonts& fonts() const { return *fonts_; }

private:
    UiPainter() = default;
    struct Frame;
    void DrawImage(Frame& f, const ui::UiSystem::Item& item);
    void DrawText(Frame& f, const ui::UiSystem::Item& item);
    // Returns the right end of the last line, for a caret.
    float DrawRuns(Frame& f, const std::vector<ui::TextRun>& runs, float scale, const Rect& box, Vector2 align,
                   float alpha);
    void DrawOverlays(Frame& f, GameObject& widget);
    void DrawOverlayList(Frame& f, const Overlay& overlay);

    ImGuiContext* context_ = nullptr;
    bool backend_ = false;
    std::unique_ptr<UiFonts> fonts_;
    UiTextures textures_;
    double clock_ = 0;  // for the caret's blink
};

}  // namespace engine
