#include "engine/desktop/UiFonts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Latin with its accents, general and Chinese punctuation, full-width forms.
const ImWchar kBaseRanges[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0x3000, 0x303F, 0xFF00, 0xFFEF, 0};
}  // namespace

UiFonts::UiFonts(ImFontAtlas& atlas, std::optional<FontFace> face) : atlas_(atlas), face_(std::move(face)) {
    for (int i = 0; kBaseRanges[i]; i += 2)
        for (unsigned c = kBaseRanges[i]; c <= kBaseRanges[i + 1]; ++c) wanted_.insert(c);
    Build();
}

bool UiFonts::Want(std::string_view utf8) {
    bool fresh = false;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        unsigned c = 0;
        int n = ImTextCharFromUtf8(&c, p, end);
        if (n <= 0) break;
        p += n;
        // The atlas holds the basic plane only; anything else shows as the fallback glyph.
        if (c < 0x20 || c > 0xFFFF || built_.contains(c)) continue;
        fresh = wanted_.insert(c).second || fresh;
    }
    return fresh;
}

void UiFonts::Build() {
    ImFontGlyphRangesBuilder builder;
    for (unsigned c : wanted_) builder.AddChar(ImWchar(c));
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);

    atlas_.Clear();
    font_ = nullptr;
    if (face_) {
        ImFontConfig config;
        config.FontNo = face_->index;
        // Chinese glyphs are large and many: no horizontal oversampling keeps the atlas small.
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        font_ = atlas_.AddFontFromFileTTF(face_->file.c_str(), kPixelSize, &config, ranges.Data);
        if (!font_) Debug::LogWarning("cannot read the interface font " + face_->file + "; Chinese texts show as '?'");
    }
    if (!font_) {
        ImFontConfig config;
        config.SizePixels = kPixelSize;
        font_ = atlas_.AddFontDefault(&config);
    }
    atlas_.Build();  // the ranges are needed until here only
    // Characters the font lacks count too: they show the fallback glyph instead of
    // rebuilding the atlas every frame.
    built_ = wanted_;
}

}  // namespace engine
