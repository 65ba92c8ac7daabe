#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/effects/WaterJetRamp.h"

// The ditching effect of a scene: on the first contact with its trigger volume (or the
// first Play) its water jets ramp up, the water plane "Water" rises a little and the foam
// strip moves along. Acts only in an evacuation on water.
class WaterEffectManager : public engine::Component {
public:
    void Play();
    // Freezes the effect where it is.
    void Stop() { activated = false; }

    WaterJetRamp jets;
    bool activated = false;
    engine::Handle<engine::GameObject> waterLink, foamStart, foamEnd;
    engine::Vector3 waterStartPosition, foamStartPosition;
    float upValue = 0.1f;
    float timeToMax = 10.0f;

    template <class F>
    static void Reflect(F& f) {
        f("upValue", &WaterEffectManager::upValue)("timeToMax", &WaterEffectManager::timeToMax);
    }

    void OnTriggerEnter(engine::Collider&) override { Play(); }

protected:
    void Start() override;
    void Update() override;
};
