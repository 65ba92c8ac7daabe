#pragma once
#include "engine/core/Object.h"
#include "game/cabin/DoorWaterEffect.h"
#include "game/effects/WaterJetRamp.h"

// The water pouring in at one floor-level door, started by the door when the water
// line reaches it: the jets below it ramp up over timeToMax seconds. Acts only in an
// evacuation on water.
class FloorLevelDoorWaterEffectManager : public DoorWaterEffect {
public:
    // Once per scene.
    void Play() override;
    void Stop() { activated = false; }

    WaterJetRamp jets;
    bool activated = false;
    float timeToMax = 12.0f;

    template <class F>
    static void Reflect(F& f) {
        f("timeToMax", &FloorLevelDoorWaterEffectManager::timeToMax);
    }

protected:
    void Start() override;
    void Update() override;
};
