#pragma once
#include "engine/core/Component.h"

// The water pouring in at a floor-level door, as the door sees it: the door finds one on
// its child "FloorLevelExitWaterEffects" and starts it when the water line reaches it.
class DoorWaterEffect : public engine::Component {
public:
    virtual void Play() = 0;
};
