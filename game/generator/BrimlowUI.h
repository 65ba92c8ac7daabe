#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/scenario/BrimlowScenarioType.h"

// The generator editor's object as a mission sees it: the scenario it plays and the
// camera's name lists. Its object survives the scene change that starts a mission.
class BrimlowUI : public engine::Component {
public:
    Schemas::Ptr<Schemas::BrimlowScenarioType> currentBrimlowScenario;
    std::vector<std::string> interestingEventsList;
    std::vector<std::string> inFlightPermanentTargetsList;
    std::vector<std::string> evacuationPermanentTargetsList;
};
