#pragma once
#include "game/scenario/PersonBehaviorType.h"
#include "game/scenario/PositionType.h"
#include "game/scenario/TrackType.h"

// One track per passenger and per cabin crew member: who they are, where they start,
// and the behaviour requests handed to them over time.
namespace Schemas {

struct PersonBehaviorEventType : TrackEventType {
    Ptr<PersonBehaviorType> Behavior;
};

struct PassengerBehaviorTrackType : TrackType {
    QualityType Quality = QualityType::Any;
    GenderType Gender = GenderType::Any;
    AgeRangeType AgeRange = AgeRangeType::Any;
    ErrorType Error = ErrorType::NoError;
    Ptr<SeatType> InitialSeat;
    OptionalList<Ptr<PersonBehaviorEventType>> PersonBehaviorEvent;
};

struct CrewBehaviorTrackType : TrackType {
    GenderType Gender = GenderType::Any;
    Ptr<PositionType> InitialPosition;  // a PlaceholderPositionType
    OptionalList<Ptr<PersonBehaviorEventType>> PersonBehaviorEvent;
};

}  // namespace Schemas
