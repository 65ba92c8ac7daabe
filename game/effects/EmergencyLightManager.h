#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/WindowHints.h"
#include "game/common/Fader.h"

namespace engine {
class Material;
}

// The emergency light strips of the cabin: their (at most two) shared materials fade in
// and out over 0.5 s by the alpha of "_Color". The lights fade out as the level starts
// and the level scripts switch them on when the emergency begins.
class EmergencyLightManager : public engine::Component, public engine::EmergencyLightingSwitch {
public:
    // A fade in progress starts over from its end.
    void On() { switchFader.StartFadeUp(1); }
    void Off() { switchFader.StartFadeDown(1); }

    std::shared_ptr<engine::Material> aMaterial, bMaterial;
    Utility::Fader switchFader{0.5f};
    engine::Color startAColor, startBColor, settedAColor, settedBColor;

    float EmergencyLightingLevel() const override { return shown_; }

protected:
    void Start() override;
    void Update() override;
    // The materials are shared by every strip: give them their colours back.
    void OnDestroy() override;

private:
    // The strips' alpha as last written (lit as the scene loads), also for scenes whose
    // strips have no materials: reading the fader would move it on.
    float shown_ = 1;
};
