#pragma once
#include "engine/core/Math.h"

// Where something is now: the live counterpart of a document position.
class QuorvinPosition {
public:
    virtual ~QuorvinPosition() = default;
    // World position in metres.
    virtual engine::Vector3 GetCoordinates() const = 0;
};
