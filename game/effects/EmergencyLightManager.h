#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/common/Fader.h"

namespace engine {
class Material;
}

// The emergency light strips of the cabin: their (at most two) shared materials fade in
// and out over 0.5 s by the alpha of "_Color". The lights fade out as the level starts
// and the level scripts switch them on when the emergency begins.
class EmergencyLightManager : public engine::Component {
public:
    // A fade in progress starts over from its end.
    void On() { switchFader.StartFadeUp(1); }
    void Off() { switchFader.StartFadeDown(1); }

    std::shared_ptr<engine::Material> aMaterial, bMaterial;
    Utility::Fader switchFader{0.5f};
    engine::Color startAColor, startBColor, settedAColor, settedBColor;

protected:
    void Start() override;
    void Update() override;
    // The materials are shared by every strip: give them their colours back.
    void OnDestroy() override;
};
