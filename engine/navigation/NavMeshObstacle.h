#pragma once
#include <cstdint>

#include "engine/core/MarkedField.h"
#include "engine/core/Math.h"
#include "engine/navigation/NavigationMember.h"

namespace engine {

// An upright cylinder at its object's position that agents steer round while it is
// enabled. It does not cut the mesh: paths still run through it, and the agents avoid
// it as they go. An agent and an obstacle on the same object are meant to take turns.
class NavMeshObstacle : public NavigationMember<NavMeshObstacle> {
public:
    // Set through these, the navigation step hears of it; an obstacle left alone that stands
    // still is not looked at.
    MarkedField<float, NavMeshObstacle> radius{*this, 0.2f};  // m
    MarkedField<float, NavMeshObstacle> height{*this, 1.8f};  // m

    template <class F>
    static void Reflect(F& f) {
        f("radius", &NavMeshObstacle::radius);
        f("height", &NavMeshObstacle::height);
    }

private:
    friend class NavigationSystem;
    template <class, class>
    friend class MarkedField;
    void FieldSet();
    int slot_ = -1;
    // For the navigation step: its place among the obstacles, and whether it is to be
    // looked at in the next step.
    std::size_t index_ = 0;
    bool marked_ = false;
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
