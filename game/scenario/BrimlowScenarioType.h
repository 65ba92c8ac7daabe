#pragma once
#include <array>

#include "game/scenario/SchemaEnumerations.h"
#include "game/scenario/SchemaTypes.h"

// The "BrimlowScenario" document: the compact scenario of the mission generator and
// the level editor, the only document the game writes. Percentages run from 0 to 100;
// along the cabin they count from the tail end (0) to the head end (100).
namespace Schemas {

struct BrimlowInitialDataType {
    OptionalString BrimlowScenarioName;  // also its file name
    OptionalString BrimlowScenarioDescription;
    AircraftModelType BrimlowAircraftModel = AircraftModelType::AirbusA320;
    PlaceType BrimlowPlace = PlaceType::AirportGates;
};

struct BrimlowAircraftDamageType {
    BrimlowAircraftComponentType BrimlowAircraftComponent = BrimlowAircraftComponentType::Head;
    bool BrimlowIsBroken = false;
    bool BrimlowIsOnFire = false;
};

struct BrimlowDangerDynamicsType {
    double BrimlowRange1Pre = 0;
    double BrimlowRange2Pre = 0;
    double BrimlowRange1Post = 0;
    double BrimlowRange2Post = 0;
    double BrimlowTimeFromPreToPost = 0;  // seconds
};

struct BrimlowDangerType {
    OptionalList<Ptr<BrimlowDangerDynamicsType>> BrimlowFireSource;
    OptionalList<Ptr<BrimlowDangerDynamicsType>> BrimlowSmokeSource;
    double BrimlowWaterTimeToReachMaxLevel = 0;  // seconds; only on water
    bool BrimlowWaterTimeToReachMaxLevelSpecified = false;
};

struct BrimlowPassengersAndCrewType {
    double BrimlowUserSeatLengthPercentage = 0;
    double BrimlowUserSeatWidthPercentage = 0;  // from the left side
    double BrimlowOccupiedSeatsPercentage = 0;
    double BrimlowNoBracePercentage = 0;
    double BrimlowNoTakeLifeVestPercentage = 0;
    double BrimlowInflateLifeVestOnSeatPercentage = 0;
    double BrimlowInflateLifeVestAfterAislePercentage = 0;
    double BrimlowTakeLuggagePercentage = 0;
    double BrimlowNonClosestExitPercentage = 0;
    double BrimlowIgnoreSmokePercentage = 0;
    double BrimlowIgnoreFlamesPercentage = 0;
    double BrimlowNoInflateLifeVestPercentage = 0;
    double BrimlowNoErrorPercentage = 0;
    double BrimlowInjuredCrewPercentage = 0;
};

struct BrimlowScenarioType {
    Ptr<BrimlowInitialDataType> BrimlowInitialData;
    OptionalList<Ptr<BrimlowAircraftDamageType>> BrimlowAircraftDamageSet;  // items "BrimlowAircraftDamage"
    Ptr<BrimlowDangerType> BrimlowDanger;
    Ptr<BrimlowPassengersAndCrewType> BrimlowPassengersAndCrew;
};

// The orders in which the producers list the six parts: the random generator's, and
// the level editor's (the enumeration's own). Written and read back as they stand.
inline constexpr std::array<BrimlowAircraftComponentType, 6> kRandomGeneratorDamageOrder{
    BrimlowAircraftComponentType::Head,      BrimlowAircraftComponentType::LeftWing,
    BrimlowAircraftComponentType::RightWing, BrimlowAircraftComponentType::Tail,
    BrimlowAircraftComponentType::LeftEngine, BrimlowAircraftComponentType::RightEngine};
inline constexpr std::array<BrimlowAircraftComponentType, 6> kLevelEditorDamageOrder{
    BrimlowAircraftComponentType::Head,      BrimlowAircraftComponentType::Tail,
    BrimlowAircraftComponentType::LeftWing,  BrimlowAircraftComponentType::RightWing,
    BrimlowAircraftComponentType::LeftEngine, BrimlowAircraftComponentType::RightEngine};

}  // namespace Schemas
