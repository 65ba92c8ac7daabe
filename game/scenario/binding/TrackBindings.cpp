/*
 * Fills the registry with the tables for tracks, their events and the values inside them.
 * RegisterTrackBindings adds the values and positions first, then the common track and event
 * tables, and hands those two to four helpers that group the kinds by subject. The kinds follow
 * one pattern: an event type inherits the event table and adds its members, and a track type
 * inherits the track table and lists its events through Events. Passenger and crew tracks differ
 * by sharing one event type.
 */
#include "game/scenario/AircraftTrackTypes.h"
#include "game/scenario/AudioAndCameraTrackTypes.h"
#include "game/scenario/PersonTrackTypes.h"
#include "game/scenario/SettingTrackTypes.h"
#include "game/scenario/binding/BindingRules.h"
#include "game/scenario/binding/ObjectBinding.h"

// The 19 track kinds of the "EmergencyScenario" document, their events, and the small
// value and position types the events carry.
namespace Schemas::binding {
namespace {

// Shared by all the helpers below; the unnamed namespace keeps both names out of the other binding
// files.
constexpr auto doc = SchemaDocument::EmergencyScenario;
using P = Presence;

// These types inherit from neither common table, so this helper needs only the registry.
void RegisterValuesAndPositions(Registry& r) {
    r.Add<SeatType>(doc, "SeatType").Member("Row", &SeatType::Row, P::Plain).Member("Column", &SeatType::Column, P::Plain);
    r.Add<SizeType>(doc, "SizeType")
        .Member("X", &SizeType::X, P::Plain)
        .Member("Y", &SizeType::Y, P::Plain)
        .Member("Z", &SizeType::Z, P::Plain);
    r.Add<RotationType>(doc, "RotationType")
        .Member("X", &RotationType::X, P::Plain)
        .Member("Y", &RotationType::Y, P::Plain)
        .Member("Z", &RotationType::Z, P::Plain);

    r.Add<CoordinatePositionType>(doc, "CoordinatePositionType")
        .Member("X", &CoordinatePositionType::X, P::Plain)
        .Member("Y", &CoordinatePositionType::Y, P::Plain)
        .Member("Z", &CoordinatePositionType::Z, P::Plain);
    // The name is Optional at this level. Crew tracks need it and enforce that with a check of
    // their own.
    r.Add<PlaceholderPositionType>(doc, "PlaceholderPositionType")
        .Member("PlaceholderName", &PlaceholderPositionType::PlaceholderName, P::Optional);
    // A position is either a named placeholder or plain coordinates, told apart by xsi:type.
    // PositionType has no table of its own, so a third kind needs both a table and an entry here.
    r.AddVariants<PositionType>("PositionType").Variant<PlaceholderPositionType>().Variant<CoordinatePositionType>();
}

// The two common tables are passed in, so that they are surely registered before a kind inherits
// them.
void RegisterSettingTracks(Registry& r, const TypeBinding<TrackType>& track, const TypeBinding<TrackEventType>& event) {
    r.Add<FlightPhaseEventType>(doc, "FlightPhaseEventType")
        .Inherit(event)
        .Member("FlightPhase", &FlightPhaseEventType::FlightPhase, P::Plain);
    // Flight phase, altitude, speed and place mark their event lists NonEmpty: a track that is
    // present has to say something.
    r.Add<FlightPhaseTrackType>(doc, "FlightPhaseTrackType")
        .Inherit(track)
        .Events("FlightPhaseEvent", &FlightPhaseTrackType::FlightPhaseEvent, P::NonEmpty);

    r.Add<AltitudeEventType>(doc, "AltitudeEventType").Inherit(event).Member("Altitude", &AltitudeEventType::Altitude, P::Plain);
    r.Add<AltitudeTrackType>(doc, "AltitudeTrackType")
        .Inherit(track)
        .Events("AltitudeEvent", &AltitudeTrackType::AltitudeEvent, P::NonEmpty);

    r.Add<SpeedEventType>(doc, "SpeedEventType").Inherit(event).Member("Speed", &SpeedEventType::Speed, P::Plain);
    r.Add<SpeedTrackType>(doc, "SpeedTrackType")
        .Inherit(track)
        .Events("SpeedEvent", &SpeedTrackType::SpeedEvent, P::NonEmpty);

    r.Add<PlaceEventType>(doc, "PlaceEventType").Inherit(event).Member("Place", &PlaceEventType::Place, P::Plain);
    r.Add<PlaceTrackType>(doc, "PlaceTrackType")
        .Inherit(track)
        .Events("PlaceEvent", &PlaceTrackType::PlaceEvent, P::NonEmpty);

    // Illumination, like weather below, marks its event list Optional, so a track without events
    // is accepted.
    r.Add<IlluminationEventType>(doc, "IlluminationEventType")
        .Inherit(event)
        .Member("Illumination", &IlluminationEventType::Illumination, P::Plain);
    r.Add<IlluminationTrackType>(doc, "IlluminationTrackType")
        .Inherit(track)
        .Events("IlluminationEvent", &IlluminationTrackType::IlluminationEvent, P::Optional);

    // Each weather aspect is a list of its own marked Optional, so an event may carry one aspect
    // and leave out the rest.
    r.Add<WeatherEventType>(doc, "WeatherEventType")
        .Inherit(event)
        .Repeated("CloudCoverage", &WeatherEventType::CloudCoverage, P::Optional)
        .Repeated("RainIntensity", &WeatherEventType::RainIntensity, P::Optional)
        .Repeated("SnowIntensity", &WeatherEventType::SnowIntensity, P::Optional)
        .Repeated("LightningIntensity", &WeatherEventType::LightningIntensity, P::Optional);
    r.Add<WeatherTrackType>(doc, "WeatherTrackType")
        .Inherit(track)
        .Events("WeatherEvent", &WeatherTrackType::WeatherEvent, P::Optional);
}

// Two patterns mix here: some tracks carry a member that holds for the whole track, such as the
// smoke kind or the exit name, while whatever changes over time sits in the events.
void RegisterAircraftTracks(Registry& r, const TypeBinding<TrackType>& track, const TypeBinding<TrackEventType>& event) {
    r.Add<StructuralDamageEventType>(doc, "StructuralDamageEventType")
        .Inherit(event)
        .Member("Damage", &StructuralDamageEventType::Damage, P::Plain);
    // StructuralComponent belongs to the track and not to its events, so damage to two components
    // takes two tracks.
    r.Add<StructuralDamageTrackType>(doc, "StructuralDamageTrackType")
        .Inherit(track)
        .Member("StructuralComponent", &StructuralDamageTrackType::StructuralComponent, P::Plain)
        .Events("StructuralDamageEvent", &StructuralDamageTrackType::StructuralDamageEvent, P::Optional);

    // Position is Optional but Size is Required. Unlike a crew member's initial position, this one
    // may be of either position kind.
    r.Add<SmokeEventType>(doc, "SmokeEventType")
        .Inherit(event)
        .Member("Position", &SmokeEventType::Position, P::Optional)
        .Member("Size", &SmokeEventType::Size, P::Required)
        .Member("Density", &SmokeEventType::Density, P::Plain);
    r.Add<SmokeTrackType>(doc, "SmokeTrackType")
        .Inherit(track)
        .Member("SmokeKind", &SmokeTrackType::SmokeKind, P::Plain)
        .Events("SmokeEvent", &SmokeTrackType::SmokeEvent, P::NonEmpty);

    r.Add<FireEventType>(doc, "FireEventType")
        .Inherit(event)
        .Member("Position", &FireEventType::Position, P::Optional)
        .Member("Size", &FireEventType::Size, P::Required);
    r.Add<FireTrackType>(doc, "FireTrackType")
        .Inherit(track)
        .Events("FireEvent", &FireTrackType::FireEvent, P::NonEmpty);

    // Length counts only when LengthSpecified is set, so code that builds an event has to set
    // both.
    r.Add<WaterEventType>(doc, "WaterEventType")
        .Inherit(event)
        .Member("Position", &WaterEventType::Position, P::Optional)
        .Member("Rotation", &WaterEventType::Rotation, P::Required)
        .Member("Intensity", &WaterEventType::Intensity, P::Plain)
        .Flagged("Length", &WaterEventType::Length, &WaterEventType::LengthSpecified);
    r.Add<WaterTrackType>(doc, "WaterTrackType")
        .Inherit(track)
        .Member("WaterKind", &WaterTrackType::WaterKind, P::Plain)
        .Events("WaterEvent", &WaterTrackType::WaterEvent, P::NonEmpty);

    r.Add<DoorStatusEventType>(doc, "DoorStatusEventType")
        .Inherit(event)
        .Member("Openable", &DoorStatusEventType::Openable, P::Plain);
    // ExitName is Required because it is what ties the track to an exit; the events say only
    // whether the door can be opened.
    r.Add<DoorStatusTrackType>(doc, "DoorStatusTrackType")
        .Inherit(track)
        .Member("ExitName", &DoorStatusTrackType::ExitName, P::Required)
        .Events("DoorStatusEvent", &DoorStatusTrackType::DoorStatusEvent, P::NonEmpty);

    r.Add<SlideStatusEventType>(doc, "SlideStatusEventType")
        .Inherit(event)
        .Member("Deployable", &SlideStatusEventType::Deployable, P::Plain);
    // Built like the door track but registered apart, so an exit may have a door track and no
    // slide track.
    r.Add<SlideStatusTrackType>(doc, "SlideStatusTrackType")
        .Inherit(track)
        .Member("ExitName", &SlideStatusTrackType::ExitName, P::Required)
        .Events("SlideStatusEvent", &SlideStatusTrackType::SlideStatusEvent, P::NonEmpty);

    // The event adds nothing but a position, and even that is Optional; the kind of obstacle is
    // fixed for the whole track.
    r.Add<ObstacleEventType>(doc, "ObstacleEventType").Inherit(event).Member("Position", &ObstacleEventType::Position, P::Optional);
    r.Add<ObstacleTrackType>(doc, "ObstacleTrackType")
        .Inherit(track)
        .Member("ObstacleKind", &ObstacleTrackType::ObstacleKind, P::Plain)
        .Events("ObstacleEvent", &ObstacleTrackType::ObstacleEvent, P::Optional);
}

// Passenger and crew tracks list the same event type under the same element name, so a change to
// that event's table reaches both.
void RegisterPersonTracks(Registry& r, const TypeBinding<TrackType>& track, const TypeBinding<TrackEventType>& event) {
    r.Add<PersonBehaviorEventType>(doc, "PersonBehaviorEventType")
        .Inherit(event)
        .Member("Behavior", &PersonBehaviorEventType::Behavior, P::Required);

    // Describes the passenger once for the whole track, with the seat as the one member marked
    // Required; the behaviour over time comes from the events.
    r.Add<PassengerBehaviorTrackType>(doc, "PassengerBehaviorTrackType")
        .Inherit(track)
        .Member("Quality", &PassengerBehaviorTrackType::Quality, P::Default)
        .Member("Gender", &PassengerBehaviorTrackType::Gender, P::Default)
        .Member("AgeRange", &PassengerBehaviorTrackType::AgeRange, P::Default)
        .Member("Error", &PassengerBehaviorTrackType::Error, P::Default)
        .Member("InitialSeat", &PassengerBehaviorTrackType::InitialSeat, P::Required)
        .Events("PersonBehaviorEvent", &PassengerBehaviorTrackType::PersonBehaviorEvent, P::NonEmpty);

    // InitialPosition may be read as any position kind, so the check has to narrow it to a
    // placeholder with a name.
    r.Add<CrewBehaviorTrackType>(doc, "CrewBehaviorTrackType")
        .Inherit(track)
        .Member("Gender", &CrewBehaviorTrackType::Gender, P::Default)
        .Member("InitialPosition", &CrewBehaviorTrackType::InitialPosition, P::Required)
        .Events("PersonBehaviorEvent", &CrewBehaviorTrackType::PersonBehaviorEvent, P::NonEmpty)
        .Check([](const CrewBehaviorTrackType& t, Context& cx) {
            // The crew member stands at, and is attached to, a scene placeholder.
            auto* placeholder = dynamic_cast<const PlaceholderPositionType*>(t.InitialPosition.get());
            // The cast gives null both for coordinates and for a missing position, so both end in
            // this message. Only a real placeholder goes on to the name test, which keeps the
            // pointer from being used while null.
            if (!placeholder) cx.FailAt("InitialPosition", "must be a PlaceholderPositionType");
            else if (!placeholder->PlaceholderName) cx.FailAt("InitialPosition/PlaceholderName", "missing");
        });
}

void RegisterAudioAndCameraTracks(Registry& r, const TypeBinding<TrackType>& track,
                                  const TypeBinding<TrackEventType>& event) {
    // Volume is the one member marked Default, unlike Loop, which is Plain. The resource name and
    // both subtitles are Optional.
    r.Add<AudioEventType>(doc, "AudioEventType")
        .Inherit(event)
        .Member("ResourceName", &AudioEventType::ResourceName, P::Optional)
        .Member("Loop", &AudioEventType::Loop, P::Plain)
        .Member("Volume", &AudioEventType::Volume, P::Default)
        .Member("Subtitle", &AudioEventType::Subtitle, P::Optional)
        .Member("ItalianSubtitle", &AudioEventType::ItalianSubtitle, P::Optional);
    // Source belongs to the track, so its events share one source; sounds from different sources
    // need separate tracks.
    r.Add<AudioTrackType>(doc, "AudioTrackType")
        .Inherit(track)
        .Member("Source", &AudioTrackType::Source, P::Required)
        .Events("AudioEvent", &AudioTrackType::AudioEvent, P::NonEmpty);

    // The names form a list marked Optional, so an event with none is accepted. The permanent
    // targets below work the same way.
    r.Add<InterestingEventsEventType>(doc, "InterestingEventsEventType")
        .Inherit(event)
        .Repeated("InterestingEventName", &InterestingEventsEventType::InterestingEventName, P::Optional);
    r.Add<InterestingEventsTrackType>(doc, "InterestingEventsTrackType")
        .Inherit(track)
        .Events("InterestingEventsEvent", &InterestingEventsTrackType::InterestingEventsEvent, P::Optional);

    r.Add<PermanentTargetsEventType>(doc, "PermanentTargetsEventType")
        .Inherit(event)
        .Repeated("PermanentTarget", &PermanentTargetsEventType::PermanentTarget, P::Optional);
    r.Add<PermanentTargetsTrackType>(doc, "PermanentTargetsTrackType")
        .Inherit(track)
        .Events("PermanentTargetsEvent", &PermanentTargetsTrackType::PermanentTargetsEvent, P::Optional);

    r.Add<CameraShakeEventType>(doc, "CameraShakeEventType")
        .Inherit(event)
        .Member("Intensity", &CameraShakeEventType::Intensity, P::Plain);
    // CameraTracksType marks this track as Required, yet its event list is Optional: a scenario
    // without shaking still needs the track, but it may be empty.
    r.Add<CameraShakeTrackType>(doc, "CameraShakeTrackType")
        .Inherit(track)
        .Events("CameraShakeEvent", &CameraShakeTrackType::CameraShakeEvent, P::Optional);
}

}  // namespace

// Runs from the plain values to the common tables to the kinds. The common tables have to come
// before the helpers, which take them as arguments.
void RegisterTrackBindings(Registry& r) {
    RegisterValuesAndPositions(r);
    // The reference stays valid while the helpers add dozens of types, because the registry owns
    // each binding through its own pointer. Adding TrackType a second time would destroy the
    // binding it refers to.
    const auto& track = r.Add<TrackType>(doc, "TrackType").Repeated("Tag", &TrackType::Tag, P::Optional);
    // TimeStamp is declared once here, and the event kinds take it over through Inherit instead of
    // listing it again.
    const auto& event =
        r.Add<TrackEventType>(doc, "TrackEventType").Member("TimeStamp", &TrackEventType::TimeStamp, P::Plain);
    // The helpers depend on the two common tables and not on one another, so their order among
    // themselves is free.
    RegisterSettingTracks(r, track, event);
    RegisterAircraftTracks(r, track, event);
    RegisterPersonTracks(r, track, event);
    RegisterAudioAndCameraTracks(r, track, event);
}

}  // namespace Schemas::binding
