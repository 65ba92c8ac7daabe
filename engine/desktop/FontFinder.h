#pragma once
#include <optional>
#include <string>

namespace engine {

struct FontFace {
    std::string file;
    int index = 0;  // the face within a collection (.ttc)
};

// The font the interface draws with: CABINDRILL_UI_FONT in the environment (a file), else
// the system's font for Chinese as fontconfig sees it, preferring WenQuanYi Micro Hei,
// which also covers the Latin letters of the Italian texts. Nullopt when neither exists.
std::optional<FontFace> FindInterfaceFont();

}  // namespace engine
