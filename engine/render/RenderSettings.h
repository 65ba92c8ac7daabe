#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/NamedEnum.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };
template <>
struct EnumNames<FogMode> {
    static constexpr std::string_view names[] = {"Linear", "Exponential", "ExponentialSquared"};
};
template <>
struct FieldCodec<FogMode> : NamedEnumCodec<FogMode> {};

// The world's fog and ambient light. Linear fog runs from the start to the end distance;
// the exponential kinds thicken by the density.
struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};

    // Those of the current world.
    static RenderSettings& Current();
};

// How a scene file sets the fog and ambient light: at its creation it writes its values
// into the world's RenderSettings.
class SceneRenderSettings : public Component, public RenderSettings {
public:
    template <class F>
    static void Reflect(F& f) {
        f("fog", &SceneRenderSettings::fog);
        f("fogMode", &SceneRenderSettings::fogMode);
        f("fogColor", &SceneRenderSettings::fogColor);
        f("fogDensity", &SceneRenderSettings::fogDensity);
        f("fogStartDistance", &SceneRenderSettings::fogStartDistance);
        f("fogEndDistance", &SceneRenderSettings::fogEndDistance);
        f("ambientLight", &SceneRenderSettings::ambientLight);
    }

protected:
    void Awake() override;
};

}  // namespace engine
