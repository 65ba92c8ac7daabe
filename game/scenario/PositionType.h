#pragma once
#include "game/scenario/SchemaTypes.h"

// Positions of the "EmergencyScenario" document (abstract: marked with xsi:type).
namespace Schemas {

struct PositionType {
    virtual ~PositionType() = 0;
};
inline PositionType::~PositionType() {}

// Local coordinates in metres within the scene object that holds the placed source.
struct CoordinatePositionType : PositionType {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// A scene object whose world position (and, for crew, rotation) is meant.
struct PlaceholderPositionType : PositionType {
    OptionalString PlaceholderName;
};

}  // namespace Schemas
