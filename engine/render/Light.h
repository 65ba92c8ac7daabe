#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/NamedEnum.h"

namespace engine {

enum class LightType { Directional, Point };
template <>
struct EnumNames<LightType> {
    static constexpr std::string_view names[] = {"Directional", "Point"};
};
template <>
struct FieldCodec<LightType> : NamedEnumCodec<LightType> {};

// A light source: switched on with the component's enabled flag; a point light reaches
// `range` metres.
class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;

    template <class F>
    static void Reflect(F& f) {
        f("lightType", &Light::type);  // "type" names the component in files
        f("color", &Light::color);
        f("intensity", &Light::intensity);
        f("range", &Light::range);
    }
};

}  // namespace engine
