#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/navigation/NavigationMember.h"

namespace engine {

// An upright cylinder at its object's position that agents steer round while it is
// enabled. It does not cut the mesh: paths still run through it, and the agents avoid
// it as they go. An agent and an obstacle on the same object are meant to take turns.
class NavMeshObstacle : public NavigationMember<NavMeshObstacle> {
public:
    float radius = 0.2f;  // m
    float height = 1.8f;  // m

    template <class F>
    static void Reflect(F& f) {
        f("radius", &NavMeshObstacle::radius);
        f("height", &NavMeshObstacle::height);
    }


private:
    friend class NavigationSystem;
    int slot_ = -1;
    bool needsPlacement_ = false;
    Vector3 lastPosition_;  // where it was last put on the mesh
    // Moved since, but left off until a walker could meet it (NavigationSystem::PlaceCanWait).
    bool waiting_ = false;
    Vector3 waitingAt_;
    // Found standing at lastPosition_ as of this world stamp of its transform.
    bool atRest_ = false;
    std::uint32_t restStamp_ = 0;
    // The height range of the polygon it was put on (NavigationSystem::PlaceCanWait).
    std::uint32_t rangeOf_ = 0;
    float polyLow_ = 0, polyHigh_ = 0;
};

}  // namespace engine
