#pragma once
#include "engine/core/DateTime.h"
#include "game/scenario/SchemaEnumerations.h"
#include "game/scenario/SchemaTypes.h"

// Bases of the time-line tracks and events of the "EmergencyScenario" document, and
// the small value types the events carry.
namespace Schemas {

// A person track's first tag is the person's name; "User" marks the player.
struct TrackType {
    virtual ~TrackType() = 0;
    OptionalList<std::string> Tag;
};
inline TrackType::~TrackType() {}

// A moment on the scenario clock, compared as written.
struct TrackEventType {
    virtual ~TrackEventType() = 0;
    engine::DateTime TimeStamp;
};
inline TrackEventType::~TrackEventType() {}

struct SeatType {
    int Row = 0;
    SeatColumnType Column = SeatColumnType::A;
};

// Extent of a hazard box in metres.
struct SizeType {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

// Euler angles in degrees.
struct RotationType {
    double X = 0;
    double Y = 0;
    double Z = 0;
};

}  // namespace Schemas
