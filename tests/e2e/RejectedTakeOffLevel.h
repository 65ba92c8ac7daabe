#pragma once
// Level 5 (scene "DM05_RejectedTakeOff") headless in 20 ms frames, with or without a
// scripted player; helpers to read what the records and the cabin show.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/levels/SMForERJ145AbortedTakeOff.h"
#include "game/runtime/Passenger.h"
#include "tests/e2e/LevelPlay.h"

class RejectedTakeOffLevel : public LevelPlay<SMForERJ145AbortedTakeOff> {
protected:
    using Cause = DunmereErrorManager::FatalErrorCause;

    explicit RejectedTakeOffLevel(std::uint32_t seed = 5)
        : LevelPlay(seed, "DM05_RejectedTakeOff", "dm05_rejectedtakeoff") {}

    void Resume(int limit = 2000) { RunUntilResumed(limit); }
    Passenger* Named(const char* name) {
        engine::GameObject* go = world.Find(name);
        return go ? go->GetComponent<Passenger>() : nullptr;
    }
    engine::Vector3 PositionOf(const char* name) { return world.Find(name)->transform().position(); }
};
