#pragma once
#include "game/runtime/SimulationManagerForDunmere.h"

namespace engine {
class GameObject;
}

// The shared frame of the six scripted levels' scripts. The concrete script is the
// level's identity: the death sequences and the controls ask it which level runs.
class DunmereLevelScript : public SimulationManagerForDunmere {
public:
    // The scripted level this script directs (1 to 6); 0 for a script that is none of them.
    virtual int LevelNumber() const { return 0; }
    // The debris that falls in front of a door opened onto it (level 3's `scrap`).
    virtual engine::GameObject* DebrisObject() const { return nullptr; }
};
