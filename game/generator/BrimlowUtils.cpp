/*
 * Turns a generator scenario of percentages and choices into a full emergency scenario of timed
 * tracks, in two passes. The first pass writes the static data, settings, hazards, exits,
 * passengers, crew and cameras from the aircraft definition and the seats. The second reads the
 * phase and place that the first wrote, adds the spoken announcements, and takes crowd sound
 * sources from the loaded scene. Expected and observed tables and two clocks are static: the first
 * pass resets them, its draws update the counts, and the second pass reads the evacuation clock.
 * So the first pass must run before the second, and two translations must not overlap.
 */
#include "game/generator/BrimlowUtils.h"

#include <algorithm>
#include <cfloat>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"
#include "game/generator/BrimlowDraws.h"

using namespace Schemas;

// Expected tables hold percentages and observed tables hold how often each index has been drawn
// since the last reset. They start at zero, and with an all-zero expected table the draw gives
// index 0.
double BrimlowUtils::genderExpectedFrequencies[3];
int BrimlowUtils::genderObservedFrequencies[3];
double BrimlowUtils::errorExpectedFrequencies[12];
int BrimlowUtils::errorObservedFrequencies[12];
double BrimlowUtils::crewKoExpectedFrequencies[2];
int BrimlowUtils::crewKoObservedFrequencies[2];
engine::DateTime BrimlowUtils::startTime;
// The first pass sets this equal to startTime. The second pass starts the crowd sounds from it
// without setting it itself.
engine::DateTime BrimlowUtils::evacuationStartTime;

namespace {

// A fixed origin, so that event times do not depend on when the translation is run.
const engine::DateTime kMissionStart = *engine::DateTime::FromParts(2016, 1, 1);

// Cabin coordinates of the aircraft definition: lengths from the tail end (0 %) to the
// head end (100 %), widths from the left wall; z = 0 at the main gear.
struct Cabin {
    double L, W, H, h, G;
    explicit Cabin(const AircraftDefinitionType& d)
        : L(d.CabinLength), W(d.CabinWidth), H(d.CabinHeight), h(d.MainGearHeight), G(d.MainGearDistanceFromFront) {}
    // The subtraction moves the origin from the tail end to the main gear. With L = 30 and G = 14,
    // 0 % gives -16, 100 % gives 14, and the gear itself lies at about 53 %.
    double Z(double lengthPercent) const { return lengthPercent / 100 * L - (L - G); }
    // Centres the width on the aisle line: with W = 4, 0 % gives -2, 50 % gives 0 and 100 % gives
    // 2.
    double X(double widthPercent) const { return widthPercent / 100 * W - W / 2; }
};

// The whole width and height of the cabin over a stretch of its length.
template <class Event>
Ptr<Event> HazardEvent(const Cabin& cabin, double p1, double p2, engine::DateTime at) {
    // Expects p1 not above p2, since the length is their difference. For 40 to 60 % with L = 30
    // and G = 14 the box is 6 long and centred on 50 %, at z = -1.
    auto e = std::make_shared<Event>();
    e->TimeStamp = at;
    auto size = std::make_shared<SizeType>();
    size->X = cabin.W;
    size->Y = cabin.H + cabin.h;
    size->Z = (p2 - p1) / 100 * cabin.L;
    auto position = std::make_shared<CoordinatePositionType>();
    position->X = 0;
    // The position is the centre of the box, so half the height puts its bottom at y = 0, below
    // the cabin floor, and its top at the cabin ceiling.
    position->Y = (cabin.H + cabin.h) / 2;
    position->Z = cabin.Z(p1 + (p2 - p1) / 2);
    e->Size = size;
    e->Position = position;
    return e;
}

// The member pointer names the track's event list, so one body serves smoke and fire. Each source
// gives one track with exactly two events: the first stretch at `start`, the second after the
// source's own delay.
template <class Track, class Event>
std::optional<std::vector<Ptr<Track>>> HazardTracks(const OptionalList<Ptr<BrimlowDangerDynamicsType>>& sources,
                                                    const Cabin& cabin,
                                                    OptionalList<Ptr<Event>> Track::*events,
                                                    engine::DateTime start) {
    // An absent list stays absent, while a list that is present but empty gives an empty list of
    // tracks.
    if (!sources) return std::nullopt;
    std::vector<Ptr<Track>> tracks;
    for (const auto& s : *sources) {
        auto track = std::make_shared<Track>();
        auto first = HazardEvent<Event>(cabin, s->BrimlowRange1Pre, s->BrimlowRange2Pre, start);
        auto second = HazardEvent<Event>(cabin, s->BrimlowRange1Post, s->BrimlowRange2Post,
                                         start.AddSeconds(s->BrimlowTimeFromPreToPost));
        // Decided at compile time, so the fire version is never asked for the smoke-only members.
        if constexpr (std::is_same_v<Event, SmokeEventType>) {
            track->SmokeKind = SmokeKindType::Internal;
            first->Density = second->Density = 1;
        }
        (*track).*events = std::vector<Ptr<Event>>{first, second};
        tracks.push_back(track);
    }
    return tracks;
}

Ptr<PersonBehaviorEventType> BehaviourEvent(const std::string& name, const std::string& target, engine::DateTime at) {
    auto behaviour = std::make_shared<PersonBehaviorType>();
    behaviour->Name = name;
    behaviour->Target = target;
    auto e = std::make_shared<PersonBehaviorEventType>();
    e->TimeStamp = at;
    e->Behavior = behaviour;
    return e;
}

// A seat may be missing or have no object in the scene. The fallback then still gives a point from
// which to look for an exit.
engine::Vector3 SeatPosition(const SeatRef& seat, engine::Vector3 fallback) {
    return seat && seat->gameObject ? seat->gameObject->transform().position() : fallback;
}

// Lets callers loop over an absent list as if it were empty. The result is a reference into
// `list`, so a list with items must outlive its use; an absent one gives the shared static vector,
// which stays valid.
template <class T>
const std::vector<T>& ItemsOf(const OptionalList<T>& list) {
    static const std::vector<T> none;
    return list ? *list : none;
}

// The first entry equal to `wildcard` leaves the list and `names` go at its end.
void ExpandWildcard(std::vector<std::string>& list, const std::string& wildcard, const std::vector<std::string>& names) {
    // Compares whole strings, with no pattern matching. {"User", "Passenger *", "Door"} with names
    // P1 and P2 becomes {"User", "Door", "P1", "P2"}; with no names the wildcard just goes.
    auto it = std::find(list.begin(), list.end(), wildcard);
    // Without the wildcard the names are not wanted, so the list stays as it was.
    if (it == list.end()) return;
    list.erase(it);
    list.insert(list.end(), names.begin(), names.end());
}

Ptr<AudioEventType> Announcement(const char* resource, engine::DateTime at, const char* subtitle, const char* italian) {
    auto e = std::make_shared<AudioEventType>();
    e->TimeStamp = at;
    e->ResourceName = resource;
    e->Loop = false;
    e->Volume = 1;
    e->Subtitle = subtitle;
    e->ItalianSubtitle = italian;
    return e;
}

// The source is given by name only, so it must match an object that can be found by that name when
// the track is played. The sound loops, unlike the announcements.
Ptr<AudioTrackType> CrowdTrack(const std::string& source, const char* resource, double volume, engine::DateTime at) {
    auto track = std::make_shared<AudioTrackType>();
    track->Source = std::make_shared<PlaceholderPositionType>();
    track->Source->PlaceholderName = source;
    auto e = std::make_shared<AudioEventType>();
    e->TimeStamp = at;
    e->ResourceName = resource;
    e->Loop = true;
    e->Volume = volume;
    track->AudioEvent = std::vector<Ptr<AudioEventType>>{e};
    return track;
}

}  // namespace

// Picks the index that brings the observed shares closest to the expected ones, then counts it.
// There is no randomness: with {50, 50, 0} and zero counts, indexes 0 and 1 both score 1, so 0
// wins; next, index 1 scores 0 against 1 and wins, and the two go on alternating.
int BrimlowUtils::Choose(const double* expected, int* observed, int n) {
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += observed[k];
    // Counts the pick being tried as well, so the first call does not divide by zero and the
    // shares add up to 1.
    const float total = float(1 + sum);
    double best = DBL_MAX;
    int winner = 0;
    for (int j = 0; j < n; ++j) {
        double d = 0;
        if (expected[j] == 0) {
            // Worse than any ordinary score but still below DBL_MAX, so an index with no quota
            // loses to one that has a quota. If no index has one, index 0 wins.
            d = FLT_MAX;
        } else {
            for (int k = 0; k < n; ++k) {
                // A zero quota would be a division by zero below.
                if (expected[k] == 0) continue;
                const double s = double(float(observed[k] + (k == j ? 1 : 0)) / total);
                const double e = expected[k] / 100;
                // The chi-square distance: dividing by the expected share makes the same deviation
                // weigh more on a rare outcome than on a common one.
                d += (s - e) * (s - e) / e;
            }
        }
        // Strictly less, so a tie goes to the lowest index.
        if (d < best) {
            best = d;
            winner = j;
        }
    }
    // The next draw builds on this count, so a call cannot be repeated without changing what
    // follows.
    ++observed[winner];
    return winner;
}

// The index becomes the enumerator directly, so the table must follow the order of the enum's
// values. The same holds for the error draw.
GenderType BrimlowUtils::ChooseGender() {
    return GenderType(Choose(genderExpectedFrequencies, genderObservedFrequencies, 3));
}

ErrorType BrimlowUtils::ChooseError() { return ErrorType(Choose(errorExpectedFrequencies, errorObservedFrequencies, 12)); }

// Index 1 is the injured share. With 25 % injured, the first four calls give false, false, true,
// false; 0 % never gives true and 100 % always does.
bool BrimlowUtils::ChooseInjured() { return Choose(crewKoExpectedFrequencies, crewKoObservedFrequencies, 2) == 1; }

// Fills the static and dynamic data, replacing what the scenario held there. The airplane must
// already have its definition and seats, since both are read here. The unnamed list is not used,
// because the only phase written is after the impact.
void BrimlowUtils::PreTerrainScenarioTranslation(const BrimlowScenarioType& brimlowScenario,
                                                 EmergencyScenarioType& emergencyScenario, const Airplane& airplane,
                                                 const std::vector<std::string>& interestingEventsList,
                                                 const std::vector<std::string>&,
                                                 const std::vector<std::string>& evacuationPermanentTargetsList) {
    // Each missing section is replaced by a default one, so the steps below need no checks for it.
    const BrimlowInitialDataType initial =
        brimlowScenario.BrimlowInitialData ? *brimlowScenario.BrimlowInitialData : BrimlowInitialDataType();
    const BrimlowPassengersAndCrewType people =
        brimlowScenario.BrimlowPassengersAndCrew ? *brimlowScenario.BrimlowPassengersAndCrew : BrimlowPassengersAndCrewType();
    const BrimlowDangerType danger = brimlowScenario.BrimlowDanger ? *brimlowScenario.BrimlowDanger : BrimlowDangerType();
    const AircraftDefinitionType& definition = *airplane.aircraftDefinitionType;
    const Cabin cabin(definition);
    const auto& floorExits = ItemsOf(definition.FloorLevelExits);
    const auto& overwingExits = ItemsOf(definition.OverwingExits);

    // 1. Static data.
    auto mandatory = std::make_shared<MandatoryDataType>();
    mandatory->AircraftModel = initial.BrimlowAircraftModel;
    mandatory->PostImpactRotation = PostImpactRotationType::Pitch0Roll0;
    // The number includes the player, hence at least 1. The fraction is cut off: 50 % of 189 seats
    // gives 94, the player and 93 others. Step 8 may still lower it.
    mandatory->PassengerNumber = std::max(1, int(people.BrimlowOccupiedSeatsPercentage / 100 * airplane.GetSeatNumber()));
    mandatory->CabinCrewNumber = airplane.GetMandatoryFlightAssistantNumber();
    emergencyScenario.StaticData = std::make_shared<StaticDataType>();
    emergencyScenario.StaticData->MandatoryData = mandatory;

    // 2. Dynamic data.
    auto dynamic = std::make_shared<DynamicDataType>();
    dynamic->SettingTracks = std::make_shared<SettingTracksType>();
    dynamic->AircraftTracks = std::make_shared<AircraftTracksType>();
    emergencyScenario.DynamicData = dynamic;
    // Must come before any event is made, as every time stamp below is taken from these two
    // clocks.
    startTime = evacuationStartTime = kMissionStart;

    // 3. One flight phase, PostImpact, and the place, both at the start.
    auto phase = std::make_shared<FlightPhaseEventType>();
    phase->TimeStamp = startTime;
    phase->FlightPhase = FlightPhaseType::PostImpact;
    dynamic->SettingTracks->FlightPhaseTrack = std::make_shared<FlightPhaseTrackType>();
    dynamic->SettingTracks->FlightPhaseTrack->FlightPhaseEvent = std::vector<Ptr<FlightPhaseEventType>>{phase};
    auto place = std::make_shared<PlaceEventType>();
    place->TimeStamp = startTime;
    place->Place = initial.BrimlowPlace;
    dynamic->SettingTracks->PlaceTrack = std::make_shared<PlaceTrackType>();
    dynamic->SettingTracks->PlaceTrack->PlaceEvent = std::vector<Ptr<PlaceEventType>>{place};

    // The document requires an altitude, a speed and a camera shake; a mission stands
    // still on the ground and its manager plays none of them.
    auto altitude = std::make_shared<AltitudeEventType>();
    altitude->TimeStamp = startTime;
    dynamic->SettingTracks->AltitudeTrack = std::make_shared<AltitudeTrackType>();
    dynamic->SettingTracks->AltitudeTrack->AltitudeEvent = std::vector<Ptr<AltitudeEventType>>{altitude};
    auto speed = std::make_shared<SpeedEventType>();
    speed->TimeStamp = startTime;
    dynamic->SettingTracks->SpeedTrack = std::make_shared<SpeedTrackType>();
    dynamic->SettingTracks->SpeedTrack->SpeedEvent = std::vector<Ptr<SpeedEventType>>{speed};

    // 4. Smoke and fire spread from their first stretch to the second.
    dynamic->AircraftTracks->SmokeTrack =
        HazardTracks(danger.BrimlowSmokeSource, cabin, &SmokeTrackType::SmokeEvent, evacuationStartTime);
    dynamic->AircraftTracks->FireTrack =
        HazardTracks(danger.BrimlowFireSource, cabin, &FireTrackType::FireEvent, evacuationStartTime);

    // 5. Every door openable and every slide deployable; the damage decides later.
    std::vector<Ptr<DoorStatusTrackType>> doorTracks;
    std::vector<Ptr<SlideStatusTrackType>> slideTracks;
    // Appends one track with a single event at the start, so the state holds from the first
    // moment.
    auto door = [&](const std::string& name) {
        auto t = std::make_shared<DoorStatusTrackType>();
        t->ExitName = name;
        auto e = std::make_shared<DoorStatusEventType>();
        e->TimeStamp = startTime;
        e->Openable = true;
        t->DoorStatusEvent = std::vector<Ptr<DoorStatusEventType>>{e};
        doorTracks.push_back(t);
    };
    auto slide = [&](const std::string& name) {
        auto t = std::make_shared<SlideStatusTrackType>();
        t->ExitName = name;
        auto e = std::make_shared<SlideStatusEventType>();
        e->TimeStamp = startTime;
        e->Deployable = true;
        t->SlideStatusEvent = std::vector<Ptr<SlideStatusEventType>>{e};
        slideTracks.push_back(t);
    };
    for (const auto& e : overwingExits) door(e->DoorName.value_or(""));
    for (const auto& e : floorExits) door(e->Name.value_or(""));
    // Several overwing doors may name the same slide. The set lets each name through once, so two
    // doors sharing a slide give two door tracks but one slide track.
    std::set<std::string> overwingSlides;
    for (const auto& e : overwingExits)
        if (e->SlideName && !e->SlideName->empty() && overwingSlides.insert(*e->SlideName).second) slide(*e->SlideName);
    // A floor level exit's slide goes by the name of the exit itself.
    for (const auto& e : floorExits) slide(e->Name.value_or(""));
    dynamic->AircraftTracks->DoorStatusTrack = doorTracks;
    dynamic->AircraftTracks->SlideStatusTrack = slideTracks;

    // 6. The quota tables anew.
    const double genders[3] = {50, 50, 0};
    std::copy(genders, genders + 3, genderExpectedFrequencies);
    // The position in this table is the error's value in the enum, so the order must not change.
    // Slots 0 and 10 have no quota; slot 0 is drawn only when all twelve are 0.
    const double errors[12] = {0,
                               people.BrimlowNoBracePercentage,
                               people.BrimlowNoTakeLifeVestPercentage,
                               people.BrimlowInflateLifeVestOnSeatPercentage,
                               people.BrimlowInflateLifeVestAfterAislePercentage,
                               people.BrimlowTakeLuggagePercentage,
                               people.BrimlowNonClosestExitPercentage,
                               people.BrimlowIgnoreSmokePercentage,
                               people.BrimlowIgnoreFlamesPercentage,
                               people.BrimlowNoInflateLifeVestPercentage,
                               0,
                               people.BrimlowNoErrorPercentage};
    std::copy(errors, errors + 12, errorExpectedFrequencies);
    // The two shares make up 100, so just one percentage is needed from the scenario.
    crewKoExpectedFrequencies[0] = 100 - people.BrimlowInjuredCrewPercentage;
    crewKoExpectedFrequencies[1] = people.BrimlowInjuredCrewPercentage;
    // Without this a retry would make up for the draws of the previous attempt, and its shares
    // would be off.
    std::fill(std::begin(genderObservedFrequencies), std::end(genderObservedFrequencies), 0);
    std::fill(std::begin(errorObservedFrequencies), std::end(errorObservedFrequencies), 0);
    std::fill(std::begin(crewKoObservedFrequencies), std::end(crewKoObservedFrequencies), 0);

    // 7. The player, and the seats nobody else may take.
    std::vector<SeatRef> free = airplane.GetAllSeats();
    // The player's seat is given as percentages of the cabin, turned here into a point at floor
    // height. The nearest seat is then taken from the whole cabin, so it may lie in an overwing
    // exit row that the others are kept out of.
    const engine::Vector3 point(float(cabin.X(people.BrimlowUserSeatWidthPercentage)), float(cabin.h),
                                float(cabin.Z(people.BrimlowUserSeatLengthPercentage)));
    const SeatRef userSeat = airplane.GetSeatClosestToPosition(point);
    std::vector<Ptr<PassengerBehaviorTrackType>> passengerTracks;
    auto user = std::make_shared<PassengerBehaviorTrackType>();
    user->Tag = std::vector<std::string>{"User"};
    // Without a seat the track simply has no initial seat, and the exit is looked up from the
    // requested point instead.
    if (userSeat) {
        user->InitialSeat = std::make_shared<SeatType>();
        user->InitialSeat->Row = userSeat->row;
        user->InitialSeat->Column = userSeat->column;
    } else {
        engine::Debug::LogError("Mission translation: the cabin of " + std::string(Identifier(initial.BrimlowAircraftModel)) +
                                " has no seat for the player");
    }
    user->PersonBehaviorEvent = std::vector<Ptr<PersonBehaviorEventType>>{BehaviourEvent(
        "ExitPlane", airplane.FindClosestUsableExit(SeatPosition(userSeat, point), {}), evacuationStartTime)};
    // The player must be the first track: the passenger names for the camera are collected from
    // index 1 on.
    passengerTracks.push_back(user);

    using Col = SeatColumnType;
    // The seats between the player and the middle of the row stay empty. A player in 12F keeps 12D
    // and 12E free, and one in 12B keeps 12C free but not 12A; C and D need none.
    std::vector<Col> neighbours;
    if (userSeat) {
        switch (userSeat->column) {
            case Col::A: neighbours = {Col::B, Col::C}; break;
            case Col::B: neighbours = {Col::C}; break;
            case Col::E: neighbours = {Col::D}; break;
            case Col::F: neighbours = {Col::D, Col::E}; break;
            default: break;
        }
    }
    std::erase_if(free, [&](const SeatRef& s) {
        if (s == userSeat) return true;
        if (userSeat && s->row == userSeat->row &&
            std::find(neighbours.begin(), neighbours.end(), s->column) != neighbours.end())
            return true;
        // Nobody else is seated in a row that has an overwing exit.
        return std::any_of(overwingExits.begin(), overwingExits.end(), [&](const auto& e) { return e->Row == s->row; });
    });

    // 8. The other passengers on random free seats. A cabin asked to hold more than it
    // has free seats is filled, not overfilled.
    if (mandatory->PassengerNumber - 1 > int(free.size())) {
        engine::Debug::LogWarning("Mission translation: " + std::to_string(mandatory->PassengerNumber - 1) +
                                  " other passengers asked for, " + std::to_string(free.size()) +
                                  " free seats; the cabin is filled");
        // The static data points to the same object, so the corrected number reaches it too. With
        // 59 others asked for and 45 free seats, it becomes 46.
        mandatory->PassengerNumber = int(free.size()) + 1;
    }
    BrimlowDraws& draws = BrimlowDraws::Current();
    // Starts at 1 because the player is already counted. The check above ensures at least one free
    // seat for each round, so the range of the draw is never empty.
    for (int i = 1; i < mandatory->PassengerNumber; ++i) {
        const std::size_t index = std::size_t(draws.Int(0, int(free.size()) - 1));
        // Copied, not referenced, because the entry is erased at the end of the round.
        const SeatRef seat = free[index];
        auto track = std::make_shared<PassengerBehaviorTrackType>();
        track->Tag = std::vector<std::string>{"Passenger " + std::to_string(seat->row) + std::string(Identifier(seat->column))};
        track->InitialSeat = std::make_shared<SeatType>();
        track->InitialSeat->Row = seat->row;
        track->InitialSeat->Column = seat->column;
        track->AgeRange = AgeRangeType::Adult;
        track->Quality = QualityType::Any;
        // Gender and error come from the quota tables, not from the random draws, so even a small
        // cabin stays near the requested shares. The two tables are independent of each other.
        track->Gender = ChooseGender();
        track->Error = ChooseError();
        track->PersonBehaviorEvent = std::vector<Ptr<PersonBehaviorEventType>>{
            BehaviourEvent("ExitPlane", airplane.FindClosestUsableExit(SeatPosition(seat, point), {}), evacuationStartTime)};
        passengerTracks.push_back(track);
        // A seat taken leaves the list, so it cannot be drawn twice.
        free.erase(free.begin() + std::ptrdiff_t(index));
    }
    dynamic->PassengersTracks = passengerTracks;

    // 9. One crew member at each exit that needs one, unless drawn as injured.
    std::vector<Ptr<CrewBehaviorTrackType>> crewTracks;
    // The number only decides whether there is a crew at all; how many tracks are made depends on
    // the exits.
    if (mandatory->CabinCrewNumber >= 1) {
        for (const auto& e : floorExits) {
            if (!e->HasMandatoryFlightAssistant) continue;
            // An injured member gets no track, so the exit has nobody assisting. Drawn only for
            // exits that need a member, so that the others do not use up the quota.
            if (ChooseInjured()) continue;
            const std::string name = e->Name.value_or("");
            auto track = std::make_shared<CrewBehaviorTrackType>();
            track->Tag = std::vector<std::string>{"Flight Assistant " + name};
            auto seat = std::make_shared<PlaceholderPositionType>();
            // The crew seat is found by name in the scene, as "CSeat" followed by the exit's name.
            seat->PlaceholderName = "CSeat" + name;
            track->InitialPosition = seat;
            // Alternates by tracks already made, not by exits, so a skipped injured member does
            // not break the pattern: female, male, female.
            track->Gender = crewTracks.size() % 2 == 0 ? GenderType::Female : GenderType::Male;
            track->PersonBehaviorEvent =
                std::vector<Ptr<PersonBehaviorEventType>>{BehaviourEvent("ReachAndAssistOnExit", name, evacuationStartTime)};
            crewTracks.push_back(track);
        }
    }
    dynamic->CrewTracks = crewTracks;

    // 10. The camera lists, expanded on copies: a retry draws new seats, so the caller's
    // lists must keep their wildcards.
    std::vector<std::string> interesting;
    std::vector<std::string> pieces;
    for (const std::string& entry : interestingEventsList) {
        // An entry may hold several names separated by commas. Plain entries keep their order and
        // the pieces follow all of them: {"a,b", "c"} becomes {"c", "a", "b"}. Spaces around a
        // comma stay part of the names.
        if (entry.find(',') == std::string::npos) {
            interesting.push_back(entry);
            continue;
        }
        std::size_t from = 0;
        for (std::size_t comma; (comma = entry.find(',', from)) != std::string::npos; from = comma + 1)
            pieces.push_back(entry.substr(from, comma - from));
        // The rest after the last comma, which the loop does not reach.
        pieces.push_back(entry.substr(from));
    }
    interesting.insert(interesting.end(), pieces.begin(), pieces.end());
    std::vector<std::string> permanent = evacuationPermanentTargetsList;
    std::vector<std::string> crewNames, passengerNames;
    for (const auto& t : crewTracks) crewNames.push_back(t->Tag->front());
    for (std::size_t i = 1; i < passengerTracks.size(); ++i) passengerNames.push_back(passengerTracks[i]->Tag->front());
    // Both calls append at the end, so with both wildcards present the crew come before the
    // passengers. The player is not among the passenger names.
    ExpandWildcard(permanent, "Flight Assistant *", crewNames);
    ExpandWildcard(permanent, "Passenger *", passengerNames);

    // 11. Camera tracks.
    dynamic->CameraTracks = std::make_shared<CameraTracksType>();
    auto interestingEvent = std::make_shared<InterestingEventsEventType>();
    interestingEvent->TimeStamp = startTime;
    interestingEvent->InterestingEventName = interesting;
    dynamic->CameraTracks->InterestingEventsTrack = std::make_shared<InterestingEventsTrackType>();
    dynamic->CameraTracks->InterestingEventsTrack->InterestingEventsEvent =
        std::vector<Ptr<InterestingEventsEventType>>{interestingEvent};
    auto targetsEvent = std::make_shared<PermanentTargetsEventType>();
    targetsEvent->TimeStamp = evacuationStartTime;
    targetsEvent->PermanentTarget = permanent;
    dynamic->CameraTracks->PermanentTargetsTrack = std::make_shared<PermanentTargetsTrackType>();
    dynamic->CameraTracks->PermanentTargetsTrack->PermanentTargetsEvent =
        std::vector<Ptr<PermanentTargetsEventType>>{targetsEvent};
    auto still = std::make_shared<CameraShakeEventType>();
    still->TimeStamp = startTime;
    dynamic->CameraTracks->CameraShakeTrack = std::make_shared<CameraShakeTrackType>();
    dynamic->CameraTracks->CameraShakeTrack->CameraShakeEvent = std::vector<Ptr<CameraShakeEventType>>{still};
}

// Adds the sound tracks, replacing any already there. It looks up objects in the current world, so
// the mission's scene must be loaded by then.
void BrimlowUtils::PostTerrainScenarioTranslation(const BrimlowScenarioType&, EmergencyScenarioType& emergencyScenario,
                                                  const Airplane&) {
    if (!emergencyScenario.DynamicData || !emergencyScenario.DynamicData->SettingTracks) return;
    const SettingTracksType& settings = *emergencyScenario.DynamicData->SettingTracks;
    // The references outlive the temporaries made here: an absent list gives the static empty
    // vector, not a part of the temporary.
    const auto& phases = settings.FlightPhaseTrack ? ItemsOf(settings.FlightPhaseTrack->FlightPhaseEvent)
                                                   : ItemsOf(OptionalList<Ptr<FlightPhaseEventType>>());
    const auto& places =
        settings.PlaceTrack ? ItemsOf(settings.PlaceTrack->PlaceEvent) : ItemsOf(OptionalList<Ptr<PlaceEventType>>());
    // Only the first place counts; without one, the announcements are those for land.
    const bool river = !places.empty() && places.front()->Place == PlaceType::River;

    auto pa = std::make_shared<AudioTrackType>();
    pa->Source = std::make_shared<PlaceholderPositionType>();
    pa->Source->PlaceholderName = "PublicAddressSystemEN";
    std::vector<Ptr<AudioEventType>> announcements;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        if (phases[i]->FlightPhase != FlightPhaseType::PostImpact) continue;
        const engine::DateTime at = phases[i]->TimeStamp;
        // The first phase begins with the mission, so its announcements wait 3 s and 6 s. Those of
        // a later phase come at 0 s and 3 s; the gap between the two is 3 s either way.
        announcements.push_back(Announcement("PASystemMessages/EvacuationCP", at.AddSeconds(i == 0 ? 3 : 0),
                                             "这是紧急情况！疏散！疏散！",
                                             "Questa è un'emergenza. Evacuazione! Evacuazione!"));
        const engine::DateTime second = at.AddSeconds(i == 0 ? 6 : 3);
        if (river)
            announcements.push_back(Announcement(
                "PASystemMessages/EvacuationFAWater", second,
                "松开座椅安全带。带上救生衣。\n救生衣在你的座位下面。仅在离开飞机时充气。\n留下您的所有物品。从离您最近的出口撤离。",
                "Slacciate le cinture. Prendete e indossate il giubbotto di salvataggio.\\nGiubbotto sotto il sedile. "
                "Gonfiate solo mentre lasciate l’aereo.\\nLasciate tutti i vostri bagagli. Evacuate utilizzando le uscite "
                "a voi più vicine."));
        else
            announcements.push_back(Announcement("PASystemMessages/EvacuationFALand", second,
                                                 "立即解开安全带，从最近的出口撤离！\n放下行李，前往最近的出口!",
                                                 "Slacciate subito le cinture ed evacuate utilizzandfo l'uscita più vicina!"
                                                 "\\nLasciate i bagagli e dirigetevi verso l'uscita più vicina!"));
    }
    // Puts the events in time order even if the phases were not, and keeps the order of events
    // that fall on the same time.
    std::stable_sort(announcements.begin(), announcements.end(),
                     [](const auto& a, const auto& b) { return a->TimeStamp < b->TimeStamp; });
    pa->AudioEvent = announcements;
    std::vector<Ptr<AudioTrackType>> tracks{pa};

    engine::GameObject* sources = engine::World::Current().Find("PassengerTriggeredAudioSources");
    engine::Transform* aisles = sources ? sources->transform().FindDirectChild("Aisles") : nullptr;
    engine::Transform* blocks = sources ? sources->transform().FindDirectChild("SeatBlocks") : nullptr;
    // Logged but not fatal: the announcements are kept, and whichever of the two groups is found
    // still gives its tracks.
    if (!aisles || !blocks)
        engine::Debug::LogError(
            "Mission translation: the scene has no \"PassengerTriggeredAudioSources\" with \"Aisles\" and \"SeatBlocks\"; "
            "the cabin stays without crowd sounds");
    // Each child's name becomes the source of one looping track, so adding a source to the scene
    // needs no change here. The seat blocks play at half the volume of the aisles.
    if (aisles)
        for (engine::Transform* child : aisles->children())
            tracks.push_back(CrowdTrack(child->gameObject().name(), "Crowd/EvacuationChatteringDoorsAndAisles1", 1,
                                        evacuationStartTime));
    if (blocks)
        for (engine::Transform* child : blocks->children())
            tracks.push_back(
                CrowdTrack(child->gameObject().name(), "Crowd/EvacuationChatteringSeats1", 0.5, evacuationStartTime));
    emergencyScenario.DynamicData->AudioTracks = tracks;
}
