/*
 * Registers the tables of the emergency scenario document above the level of single tracks: the
 * static data with its head counts, the groups of tracks, and the scenario that joins both halves.
 * Two checks cover what member rules can't see. One compares the head counts with the number of
 * tracks and needs the whole scenario; the other looks for a second player among the passenger
 * tracks and needs only the dynamic data.
 */
#include "game/scenario/EmergencyScenarioType.h"
#include "game/scenario/binding/BindingRules.h"
#include "game/scenario/binding/ObjectBinding.h"

namespace Schemas::binding {
namespace {

// A missing list counts as empty, so the comparisons below need no null test of their own.
std::size_t Count(const auto& list) { return list ? list->size() : 0; }

// The set-up takes the first PassengerNumber and CabinCrewNumber tracks.
void TracksCoverHeadCounts(const EmergencyScenarioType& s, Context& cx) {
    // Without both halves there is nothing to compare. The missing part itself is left to the
    // Required marks in the tables.
    if (!s.StaticData || !s.StaticData->MandatoryData || !s.DynamicData) return;
    const MandatoryDataType& counts = *s.StaticData->MandatoryData;
    const DynamicDataType& dynamic = *s.DynamicData;
    // Extra tracks are allowed, too few are not: PassengerNumber 3 with two tracks fails, with
    // four it passes. A negative count turns into a huge unsigned number and fails here as well;
    // NonNegativeCount on the member describes that case in its own terms. Crew tracks are
    // compared only once the passengers are covered.
    if (Count(dynamic.PassengersTracks) < std::size_t(counts.PassengerNumber))
        cx.FailAt("DynamicData/PassengersTracks", "holds " + std::to_string(Count(dynamic.PassengersTracks)) +
                                                      " tracks, fewer than PassengerNumber (" +
                                                      std::to_string(counts.PassengerNumber) + ")");
    else if (Count(dynamic.CrewTracks) < std::size_t(counts.CabinCrewNumber))
        cx.FailAt("DynamicData/CrewTracks", "holds " + std::to_string(Count(dynamic.CrewTracks)) +
                                                " tracks, fewer than CabinCrewNumber (" +
                                                std::to_string(counts.CabinCrewNumber) + ")");
}

// "User" is the player's passenger; there is only one player.
void AtMostOneUser(const DynamicDataType& d, Context& cx) {
    // A missing list holds no user, so there is nothing to report.
    if (!d.PassengersTracks) return;
    std::size_t users = 0;
    for (std::size_t i = 0; i < d.PassengersTracks->size(); ++i) {
        const auto& track = (*d.PassengersTracks)[i];
        // Only the first tag decides. A track that carries "User" as a later tag is not counted,
        // and neither is a missing track or one without tags. The emptiness test must stay ahead
        // of front(), which is undefined on an empty list.
        if (!track || !track->Tag || track->Tag->empty() || track->Tag->front() != "User") continue;
        // Having no user at all is accepted. With "User" on the first and fifth tracks, the count
        // reaches 2 at i = 4 and the path names PassengerBehaviorTrack[5], since positions count
        // from 1.
        if (++users > 1) {
            cx.FailAt("PassengersTracks/PassengerBehaviorTrack[" + std::to_string(i + 1) + "]/Tag[1]",
                      "a second track is tagged \"User\"; only one passenger is the player");
            return;
        }
    }
}

}  // namespace

void RegisterEmergencyScenarioBindings(Registry& r) {
    constexpr auto doc = SchemaDocument::EmergencyScenario;
    using P = Presence;

    // Passenger and cabin crew numbers get a rule because TracksCoverHeadCounts converts them to
    // an unsigned size.
    r.Add<MandatoryDataType>(doc, "MandatoryDataType")
        .Member("AircraftModel", &MandatoryDataType::AircraftModel, P::Plain)
        .Member("PostImpactRotation", &MandatoryDataType::PostImpactRotation, P::Plain)
        .Member("PassengerNumber", &MandatoryDataType::PassengerNumber, P::Plain, NonNegativeCount)
        .Member("CabinCrewNumber", &MandatoryDataType::CabinCrewNumber, P::Plain, NonNegativeCount)
        .Member("FlightCrewNumber", &MandatoryDataType::FlightCrewNumber, P::Plain);
    // The date is paired with a Specified flag that tells whether it was given; the other members
    // are marked Optional and need no flag.
    r.Add<MetaDataType>(doc, "MetaDataType")
        .Flagged("AccidentDate", &MetaDataType::AccidentDate, &MetaDataType::AccidentDateSpecified)
        .Member("EvacuationLocation", &MetaDataType::EvacuationLocation, P::Optional)
        .Member("AirCarrier", &MetaDataType::AirCarrier, P::Optional)
        .Member("FlightNumber", &MetaDataType::FlightNumber, P::Optional)
        .Member("AircraftRegistration", &MetaDataType::AircraftRegistration, P::Optional)
        .Member("DepartureAirport", &MetaDataType::DepartureAirport, P::Optional)
        .Member("DestinationAirport", &MetaDataType::DestinationAirport, P::Optional);
    r.Add<StaticDataType>(doc, "StaticDataType")
        .Member("MandatoryData", &StaticDataType::MandatoryData, P::Required)
        .Member("MetaData", &StaticDataType::MetaData, P::Optional);

    // The four tracks marked Required here also have event lists marked NonEmpty in their own
    // tables, while illumination and weather are Optional in both places. Keep the two in step
    // when changing one.
    r.Add<SettingTracksType>(doc, "SettingTracksType")
        .Member("FlightPhaseTrack", &SettingTracksType::FlightPhaseTrack, P::Required)
        .Member("AltitudeTrack", &SettingTracksType::AltitudeTrack, P::Required)
        .Member("SpeedTrack", &SettingTracksType::SpeedTrack, P::Required)
        .Member("PlaceTrack", &SettingTracksType::PlaceTrack, P::Required)
        .Member("IlluminationTrack", &SettingTracksType::IlluminationTrack, P::Optional)
        .Member("WeatherTrack", &SettingTracksType::WeatherTrack, P::Optional);
    // Doors are the one list marked NonEmpty; the other six may be left out.
    r.Add<AircraftTracksType>(doc, "AircraftTracksType")
        .Repeated("StructuralDamageTrack", &AircraftTracksType::StructuralDamageTrack, P::Optional)
        .Repeated("SmokeTrack", &AircraftTracksType::SmokeTrack, P::Optional)
        .Repeated("FireTrack", &AircraftTracksType::FireTrack, P::Optional)
        .Repeated("WaterTrack", &AircraftTracksType::WaterTrack, P::Optional)
        .Repeated("DoorStatusTrack", &AircraftTracksType::DoorStatusTrack, P::NonEmpty)
        .Repeated("SlideStatusTrack", &AircraftTracksType::SlideStatusTrack, P::Optional)
        .Repeated("ObstacleTrack", &AircraftTracksType::ObstacleTrack, P::Optional);
    r.Add<CameraTracksType>(doc, "CameraTracksType")
        .Member("InterestingEventsTrack", &CameraTracksType::InterestingEventsTrack, P::Optional)
        .Member("PermanentTargetsTrack", &CameraTracksType::PermanentTargetsTrack, P::Optional)
        .Member("CameraShakeTrack", &CameraTracksType::CameraShakeTrack, P::Required);
    // Wrapped names both the outer element and the element of each item. AtMostOneUser spells out
    // the passenger pair in its error path, so a rename has to be made in both places.
    r.Add<DynamicDataType>(doc, "DynamicDataType")
        .Member("SettingTracks", &DynamicDataType::SettingTracks, P::Required)
        .Member("AircraftTracks", &DynamicDataType::AircraftTracks, P::Required)
        .Wrapped("PassengersTracks", "PassengerBehaviorTrack", &DynamicDataType::PassengersTracks, P::Required)
        .Wrapped("CrewTracks", "CrewBehaviorTrack", &DynamicDataType::CrewTracks, P::Required)
        .Wrapped("AudioTracks", "AudioTrack", &DynamicDataType::AudioTracks, P::Required)
        .Member("CameraTracks", &DynamicDataType::CameraTracks, P::Required)
        .Check(AtMostOneUser);

    // The head counts lie under StaticData and the tracks under DynamicData, so this is the lowest
    // type from which both can be checked.
    r.Add<EmergencyScenarioType>(doc, "EmergencyScenarioType")
        .Member("StaticData", &EmergencyScenarioType::StaticData, P::Required)
        .Member("DynamicData", &EmergencyScenarioType::DynamicData, P::Required)
        .Check(TracksCoverHeadCounts);
}

}  // namespace Schemas::binding
