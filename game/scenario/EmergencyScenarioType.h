/*
 * Gathers the track types of the other headers into one tree, with EmergencyScenarioType at its
 * root. The static branch holds the aircraft model, head counts and facts about the accident, and
 * the dynamic branch holds the tracks by subject. The two are linked by the counts, which select
 * how many person tracks are used, so they must be changed together.
 */
#pragma once
#include "game/scenario/AircraftTrackTypes.h"
#include "game/scenario/AudioAndCameraTrackTypes.h"
#include "game/scenario/PersonTrackTypes.h"
#include "game/scenario/SettingTrackTypes.h"

// The "EmergencyScenario" document: the scenario that is played. Static data names the
// aircraft and the head counts; dynamic data is the time-line.
namespace Schemas {

struct MandatoryDataType {
    AircraftModelType AircraftModel = AircraftModelType::AirbusA320;
    PostImpactRotationType PostImpactRotation = PostImpactRotationType::Pitch0Roll0;
    int PassengerNumber = 0;  // the first this many passenger tracks are used
    int CabinCrewNumber = 0;  // likewise for crew tracks
    int FlightCrewNumber = 0;
};

struct MetaDataType {
    engine::DateTime AccidentDate;
    // Tells whether a date was given; the text fields use OptionalString for the same purpose.
    bool AccidentDateSpecified = false;
    OptionalString EvacuationLocation;
    OptionalString AirCarrier;
    OptionalString FlightNumber;
    OptionalString AircraftRegistration;
    OptionalString DepartureAirport;
    OptionalString DestinationAirport;
};

struct StaticDataType {
    Ptr<MandatoryDataType> MandatoryData;
    Ptr<MetaDataType> MetaData;
};

// Each setting has a single track, unlike the hazards below, which come in lists because several
// can run side by side.
struct SettingTracksType {
    Ptr<FlightPhaseTrackType> FlightPhaseTrack;
    Ptr<AltitudeTrackType> AltitudeTrack;
    Ptr<SpeedTrackType> SpeedTrack;
    Ptr<PlaceTrackType> PlaceTrack;
    Ptr<IlluminationTrackType> IlluminationTrack;
    Ptr<WeatherTrackType> WeatherTrack;
};

struct AircraftTracksType {
    OptionalList<Ptr<StructuralDamageTrackType>> StructuralDamageTrack;
    OptionalList<Ptr<SmokeTrackType>> SmokeTrack;
    OptionalList<Ptr<FireTrackType>> FireTrack;
    OptionalList<Ptr<WaterTrackType>> WaterTrack;
    OptionalList<Ptr<DoorStatusTrackType>> DoorStatusTrack;
    OptionalList<Ptr<SlideStatusTrackType>> SlideStatusTrack;
    OptionalList<Ptr<ObstacleTrackType>> ObstacleTrack;
};

struct CameraTracksType {
    Ptr<InterestingEventsTrackType> InterestingEventsTrack;
    Ptr<PermanentTargetsTrackType> PermanentTargetsTrack;
    Ptr<CameraShakeTrackType> CameraShakeTrack;
};

struct DynamicDataType {
    Ptr<SettingTracksType> SettingTracks;
    Ptr<AircraftTracksType> AircraftTracks;
    // Order matters: with a PassengerNumber of 2 and five tracks here, the first two are used, so
    // reordering changes who is on board.
    OptionalList<Ptr<PassengerBehaviorTrackType>> PassengersTracks;  // items "PassengerBehaviorTrack"
    OptionalList<Ptr<CrewBehaviorTrackType>> CrewTracks;             // items "CrewBehaviorTrack"
    OptionalList<Ptr<AudioTrackType>> AudioTracks;                   // items "AudioTrack"
    Ptr<CameraTracksType> CameraTracks;
};

struct EmergencyScenarioType {
    Ptr<StaticDataType> StaticData;
    Ptr<DynamicDataType> DynamicData;
};

}  // namespace Schemas
