/*
 * Holds plain data for damage, smoke, fire, water, doors, slides and obstacles. Each hazard pairs
 * an event type, which adds its values to TrackEventType, with a track type that lists such
 * events. What stays the same for the whole track, such as a kind or an exit name, sits on the
 * track, and what changes over time sits on the events.
 */
#pragma once
#include "game/scenario/PositionType.h"
#include "game/scenario/TrackType.h"

// The state of the aircraft and its hazards over time.
namespace Schemas {

struct StructuralDamageEventType : TrackEventType {
    // An event left at its defaults already reports damage.
    DamageType Damage = DamageType::PartiallyDestroyed;
};
struct StructuralDamageTrackType : TrackType {
    StructuralComponentType StructuralComponent = StructuralComponentType::Leftengine;
    OptionalList<Ptr<StructuralDamageEventType>> StructuralDamageEvent;
};

struct SmokeEventType : TrackEventType {
    Ptr<PositionType> Position;
    Ptr<SizeType> Size;
    double Density = 0;  // 0 to 1
};
struct SmokeTrackType : TrackType {
    SmokeKindType SmokeKind = SmokeKindType::Internal;
    OptionalList<Ptr<SmokeEventType>> SmokeEvent;
};

struct FireEventType : TrackEventType {
    Ptr<PositionType> Position;
    Ptr<SizeType> Size;
};
struct FireTrackType : TrackType {
    OptionalList<Ptr<FireEventType>> FireEvent;
};

struct WaterEventType : TrackEventType {
    Ptr<PositionType> Position;
    Ptr<RotationType> Rotation;
    double Intensity = 0;
    double Length = 0;  // played as read, flag or not
    bool LengthSpecified = false;
};
struct WaterTrackType : TrackType {
    WaterKindType WaterKind = WaterKindType::Point;
    OptionalList<Ptr<WaterEventType>> WaterEvent;
};

struct DoorStatusEventType : TrackEventType {
    // Starts false, so an event that does not set it makes the door one that cannot be opened.
    bool Openable = false;
};
struct DoorStatusTrackType : TrackType {
    // Names the exit once for all events of the track, so each door needs its own track.
    OptionalString ExitName;
    OptionalList<Ptr<DoorStatusEventType>> DoorStatusEvent;
};

struct SlideStatusEventType : TrackEventType {
    bool Deployable = false;
};
struct SlideStatusTrackType : TrackType {
    OptionalString ExitName;
    OptionalList<Ptr<SlideStatusEventType>> SlideStatusEvent;
};

struct ObstacleEventType : TrackEventType {
    Ptr<PositionType> Position;
};
struct ObstacleTrackType : TrackType {
    ObstacleKindType ObstacleKind = ObstacleKindType::Luggage;
    OptionalList<Ptr<ObstacleEventType>> ObstacleEvent;
};

}  // namespace Schemas
