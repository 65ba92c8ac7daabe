#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Light;
class Material;
}  // namespace engine

// A glowing sphere of the boarding tutorial; the tutorial scene's own events switch it.
class TutorialSphere : public engine::Component {
public:
    static constexpr const char* kLitShader = "Self-Illumin/Diffuse";
    static constexpr const char* kUnlitShader = "Diffuse";

    void On();
    void Off();

    bool lighted = false;
    std::shared_ptr<engine::Material> mat;
    engine::Handle<engine::Light> myLight;

protected:
    void Start() override;

private:
    void Switch(bool on);
};
