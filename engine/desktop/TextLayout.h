#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

struct ImFont;

namespace engine {

// A stretch of one style placed on the screen (pixels, y down from the top-left).
struct PlacedText {
    std::string text;
    float x = 0, y = 0;  // top-left corner
    float size = 14;     // pixel height
    Color color;
    bool bold = false, italic = false;
};

// Lays rich-text runs out in a box: words wrap at the box's width (Chinese text between
// any two characters), line breaks are kept, and the lines are aligned in the box by
// `align` (0 left or top, 0.5 centre, 1 right or bottom). Sizes are the runs' sizes
// times `scale`. Lines that do not fit below the box still show.
// The `align` of a text: its alignment across; centred texts, and a button's label left
// to Auto, also sit in the middle from top to bottom.
Vector2 TextAlign(ui::TextAlignment alignment, bool buttonLabel);

std::vector<PlacedText> LayOutText(const std::vector<ui::TextRun>& runs, const ImFont& font, float scale,
                                   float left, float top, float width, float height, Vector2 align);

}  // namespace engine
