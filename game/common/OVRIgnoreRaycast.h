#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

// Lets pointer and touch events pass through its interface element to what lies behind.
class OVRIgnoreRaycast : public engine::Component, public engine::ui::RaycastFilter {
public:
    bool IsRaycastLocationValid(engine::Vector2) const override { return false; }
};
