#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "game/runtime/SimulationManagerForDunmere.h"

class RedirectCollider;

// The scenario manager of generated and editor missions. Its identity switches on the
// people's re-planning and the player's safety rules; these fields are what they read.
class SimulationManagerForMG : public SimulationManagerForDunmere {
public:
    std::vector<engine::Handle<RedirectCollider>> wingColliders;
    engine::Vector3 originalHeadBottomPosition;
    engine::Vector3 originalTailBottomPosition;
    bool brokenHead = false;
    bool brokenTail = false;
};
