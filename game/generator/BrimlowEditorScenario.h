#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/scenario/BrimlowScenarioType.h"

// The level editor's state holder: the scenario being composed and every panel choice;
// it survives scene loads so the editor reopens where the player left it.
class BrimlowEditorScenario : public engine::Component {
public:
    Schemas::Ptr<Schemas::BrimlowScenarioType> currentBrimlowScenario;
    int usableExits = 0;
    std::string currentFireAndSmokeDynamics;
    int currentMapPlace = -1;
    int currentOtherPassengers = -1;
    int currentLuggage = -1;
    int currentCrew = -1;
    bool dHead = false, dTail = false, dLeftWing = false, dRightWing = false;
    bool fHead = false, fTail = false, fLeftEngine = false, fRightEngine = false;

protected:
    void Start() override;
};
