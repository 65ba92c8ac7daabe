#pragma once
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// One entry of the runtime event log: who started or ended what, on the scenario clock.
struct QuorvinRuntimeEvent {
    engine::DateTime timeStamp;
    engine::Handle<engine::GameObject> subject;
    std::string action;
    std::string objectName;  // the target; empty when none was given
    bool started = false;
};
