#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A path computed by NavMeshAgent::CalculatePath, to hand to SetPath later.
class NavMeshPath {
public:
    NavMeshPathStatus status() const { return status_; }
    // Turning points from the start to the end, both included.
    const std::vector<Vector3>& corners() const { return corners_; }
    void ClearCorners() { *this = NavMeshPath(); }

private:
    friend class NavigationSystem;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners_;
    std::vector<std::uint32_t> polys_;  // valid only for the mesh it was computed on
    std::uint64_t meshVersion_ = 0;
};

}  // namespace engine
