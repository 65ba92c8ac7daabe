#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace engine::ui {

// A text on a canvas. Rich-text tags ("<color=#RRGGBBAA>", "<size=N>", "<b>", "<i>") stay
// in the string as written; plainText() is what a reader sees.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    bool richText = true;

    // The string without its rich-text tags (as is when richText is off).
    std::string plainText() const;

    template <class F>
    static void Reflect(F& f) {
        Graphic::Reflect(f);
        f("text", &Text::text);
        f("fontSize", &Text::fontSize);
        f("richText", &Text::richText);
    }
};

}  // namespace engine::ui
