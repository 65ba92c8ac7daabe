#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::ui {

// A stretch of text drawn in one style.
struct TextRun {
    std::string text;
    Color color;
    int size = 14;
    bool bold = false;
    bool italic = false;
    bool operator==(const TextRun&) const = default;
};

// Splits a text at its rich-text tags: <color=#RRGGBB> or <color=#RRGGBBAA>, <size=N>, <b>,
// <i>, each paired with its closing tag; pairs nest. Anything else between angle brackets,
// and a tag without its partner, stays in the text as written.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor, int baseSize);
std::string StripRichText(std::string_view text);

}  // namespace engine::ui
