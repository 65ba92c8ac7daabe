#pragma once
#include <string>

#include "engine/render/NamedEnum.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };

}  // namespace engine::ui

namespace engine {
template <>
struct EnumNames<ui::ImageType> {
    static constexpr std::string_view names[] = {"Simple", "Sliced", "Tiled", "Filled"};
};
template <>
struct FieldCodec<ui::ImageType> : NamedEnumCodec<ui::ImageType> {};
}  // namespace engine

namespace engine::ui {

// A picture on a canvas, tinted by its colour; a filled image shows fillAmount (0..1) of it.
class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1;

    // The sprite's name, empty without one.
    std::string spriteName() const { return sprite ? sprite->name() : std::string(); }

    template <class F>
    static void Reflect(F& f) {
        Graphic::Reflect(f);
        f("sprite", &Image::sprite);
        f("imageType", &Image::type);  // "type" names the component in files
        f("fillAmount", &Image::fillAmount);
    }
};

}  // namespace engine::ui
