#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/effects/PassengerPersonalizationManager.h"

// The low-detail passenger with one body mesh: a random outfit texture, a skin tint and
// body-shape blends.
class LowPassengerPersonalizationManager : public PassengerPersonalizationManager {
public:
    std::vector<engine::TexturePtr> outfits;
    engine::Handle<engine::SkinnedMeshRenderer> skinnedMesh;

    template <class F>
    static void Reflect(F& f) {
        PassengerPersonalizationManager::Reflect(f);
        f("outfits", &LowPassengerPersonalizationManager::outfits);
    }

protected:
    void Awake() override;
    void ApplyHurt() override;
};
