#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {
class Animator;
}

// The look of a crew model, drawn once at creation: one of its hair styles, a skin tint,
// a slightly different size and a random phase of its animation. Crew have no hurt look.
class CrewPersonalizationManager : public engine::Component {
public:
    std::vector<engine::Handle<engine::Renderer>> hair;
    std::vector<engine::TexturePtr> skinTextures, hairTextures;
    bool female = false;  // the crew behaviours choose voices by it
    engine::Handle<engine::Animator> animator;
    int hairEnabled = 0;

    template <class F>
    static void Reflect(F& f) {
        f("hair", &CrewPersonalizationManager::hair)("skinTextures", &CrewPersonalizationManager::skinTextures)(
            "hairTextures", &CrewPersonalizationManager::hairTextures)("female", &CrewPersonalizationManager::female);
    }

protected:
    void Awake() override;
};
