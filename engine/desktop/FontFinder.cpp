/*
 * Chooses the interface's font file, trying the environment variable first and then two fontconfig
 * queries, each accepted only if the font covers Chinese.
 */
#include "engine/desktop/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {
std::optional<FontFace> Match(const char* pattern) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return std::nullopt;
    // Both substitutions must complete the pattern before FcFontMatch can use it.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    if (!found) return std::nullopt;
    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    FcLangSet* langs = nullptr;
    int index = 0;
    // A match is whatever comes closest; only a font that really has Chinese will do.
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetLangSet(found, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-cn")) != FcLangDifferentLang) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        // `file` points into `found`, so it is copied into the face before `found` is destroyed.
        face = FontFace{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(found);
    return face;
}
}  // namespace

std::optional<FontFace> FindInterfaceFont() {
    if (const char* file = std::getenv("CABINDRILL_UI_FONT"); file && *file) {
        std::error_code ec;
        // With an error code, a bad path yields false instead of throwing, and the search goes on.
        if (std::filesystem::is_regular_file(file, ec)) return FontFace{file, 0};
    }
    if (!FcInit()) return std::nullopt;
    // Match checks the language and not the family, so this may already return another Chinese
    // font.
    if (auto f = Match("WenQuanYi Micro Hei:lang=zh-cn")) return f;
    return Match(":lang=zh-cn");
}

}  // namespace engine
