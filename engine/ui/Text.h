#pragma once
#include <string>

#include "engine/render/NamedEnum.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Where a text's lines sit across its box. Left and right texts start at the top, centred
// ones sit in the middle of the box both ways; Auto is left, but centred for a button's
// label.
enum class TextAlignment { Auto, Left, Center, Right };

}  // namespace engine::ui

namespace engine {
template <>
struct EnumNames<ui::TextAlignment> {
    static constexpr std::string_view names[] = {"Auto", "Left", "Center", "Right"};
};
template <>
struct FieldCodec<ui::TextAlignment> : NamedEnumCodec<ui::TextAlignment> {};
}  // namespace engine

namespace engine::ui {

// A text on a canvas. Rich-text tags ("<color=#RRGGBBAA>", "<size=N>", "<b>", "<i>") stay
// in the string as written; plainText() is what a reader sees.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    bool richText = true;
    TextAlignment alignment = TextAlignment::Auto;

    // The string without its rich-text tags (as is when richText is off).
    std::string plainText() const;

    template <class F>
    static void Reflect(F& f) {
        Graphic::Reflect(f);
        f("text", &Text::text);
        f("fontSize", &Text::fontSize);
        f("richText", &Text::richText);
        f("alignment", &Text::alignment);
    }
};

}  // namespace engine::ui
