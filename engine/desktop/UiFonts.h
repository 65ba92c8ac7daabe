#pragma once
#include <optional>
#include <set>
#include <string_view>

#include "engine/desktop/FontFinder.h"

struct ImFont;
struct ImFontAtlas;

namespace engine {

// The interface's font in an atlas holding the Latin letters and punctuation plus every
// other character the texts on screen have used so far: the whole Chinese range would
// take thousands of glyphs the game never shows. Without a font file ImGui's own Latin
// font stands in (Chinese then shows as '?').
class UiFonts {
public:
    // Glyphs are rasterised at this size and scaled for the texts' sizes.
    static constexpr float kPixelSize = 40;

    UiFonts(ImFontAtlas& atlas, std::optional<FontFace> face);

    // Notes the characters of a UTF-8 text; true when one of them is not in the atlas yet.
    bool Want(std::string_view utf8);
    // Rebuilds the atlas (its texture must then be uploaded again).
    void Build();
    ImFont* font() const { return font_; }
    bool hasFontFile() const { return face_.has_value(); }

private:
    ImFontAtlas& atlas_;
    std::optional<FontFace> face_;
    std::set<unsigned> wanted_, built_;
    ImFont* font_ = nullptr;
};

}  // namespace engine
