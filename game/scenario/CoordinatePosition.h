/*
 * Stores one point and returns it unchanged from GetCoordinates, whether it came from a vector,
 * three numbers or a document.
 */
#pragma once
#include "game/scenario/PositionType.h"
#include "game/scenario/QuorvinPosition.h"

// A fixed point.
class CoordinatePosition : public QuorvinPosition {
public:
    explicit CoordinatePosition(engine::Vector3 coordinates) : coordinates(coordinates) {}
    CoordinatePosition(float x, float y, float z) : coordinates(x, y, z) {}
    // The document's doubles are narrowed to float.
    explicit CoordinatePosition(const Schemas::CoordinatePositionType& position)
        : coordinates(float(position.X), float(position.Y), float(position.Z)) {}

    engine::Vector3 GetCoordinates() const override { return coordinates; }

    // Public and not const, so a new value shows in the next GetCoordinates.
    engine::Vector3 coordinates;
};
