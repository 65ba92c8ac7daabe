/*
 * Declares the tracks that describe the setting of a flight over time. They come in pairs: an
 * event adds its reading to the time stamp of TrackEventType, and a track adds an optional list of
 * shared events to the tags of TrackType.
 */
#pragma once
#include "game/scenario/TrackType.h"

// The flight situation: phase, altitude, speed, place, and the tracks carried unread.
namespace Schemas {

struct FlightPhaseEventType : TrackEventType {
    FlightPhaseType FlightPhase = FlightPhaseType::Standing;
};
struct FlightPhaseTrackType : TrackType {
    // Named in the singular after the repeated element, though it holds the whole list.
    OptionalList<Ptr<FlightPhaseEventType>> FlightPhaseEvent;
};

struct AltitudeEventType : TrackEventType {
    double Altitude = 0;  // metres
};
struct AltitudeTrackType : TrackType {
    OptionalList<Ptr<AltitudeEventType>> AltitudeEvent;
};

struct SpeedEventType : TrackEventType {
    double Speed = 0;  // km/h
};
struct SpeedTrackType : TrackType {
    OptionalList<Ptr<SpeedEventType>> SpeedEvent;
};

struct PlaceEventType : TrackEventType {
    PlaceType Place = PlaceType::AirportGates;
};
struct PlaceTrackType : TrackType {
    OptionalList<Ptr<PlaceEventType>> PlaceEvent;
};

struct IlluminationEventType : TrackEventType {
    double Illumination = 0;
};
struct IlluminationTrackType : TrackType {
    OptionalList<Ptr<IlluminationEventType>> IlluminationEvent;
};

// Unlike the other events here it carries lists, each of which may be absent, which is not the
// same as empty.
struct WeatherEventType : TrackEventType {
    OptionalList<CloudCoverageType> CloudCoverage;
    OptionalList<RainIntensityType> RainIntensity;
    OptionalList<SnowIntensityType> SnowIntensity;
    OptionalList<LightningIntensityType> LightningIntensity;
};
struct WeatherTrackType : TrackType {
    OptionalList<Ptr<WeatherEventType>> WeatherEvent;
};

}  // namespace Schemas
