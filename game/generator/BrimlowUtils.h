#pragma once
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "game/scenario/BrimlowScenarioType.h"
#include "game/scenario/EmergencyScenarioType.h"

class Airplane;

// Turns a generator scenario into the emergency scenario that is played, in two halves
// around the loading of the place scene. Holds no instance state: the static tables are
// the working state of the running translation, reset by every first half.
class BrimlowUtils {
public:
    // Before the place scene: static data, flight phase and place, smoke and fire, doors
    // and slides, one track per passenger (the player first) and per able crew member, and
    // the camera tracks. The camera lists are the caller's and are left as they are.
    static void PreTerrainScenarioTranslation(const Schemas::BrimlowScenarioType& brimlowScenario,
                                              Schemas::EmergencyScenarioType& emergencyScenario, const Airplane& airplane,
                                              const std::vector<std::string>& interestingEventsList,
                                              const std::vector<std::string>& inFlightPermanentTargetsList,
                                              const std::vector<std::string>& evacuationPermanentTargetsList);
    // Once the place scene is in: the public-address announcements and the crowd sounds of
    // the scene's aisle and seat-block sources.
    static void PostTerrainScenarioTranslation(const Schemas::BrimlowScenarioType& brimlowScenario,
                                               Schemas::EmergencyScenarioType& emergencyScenario, const Airplane& airplane);

    // The quota choosers: each hands out the category that keeps the shares handed out so
    // far closest to the expected ones, and counts it.
    static Schemas::GenderType ChooseGender();
    static Schemas::ErrorType ChooseError();
    static bool ChooseInjured();
    // The chooser underneath, over n categories (single-precision shares, as the game has
    // always drawn them); returns the winner's index.
    static int Choose(const double* expected, int* observed, int n);

    static double genderExpectedFrequencies[3];
    static int genderObservedFrequencies[3];
    static double errorExpectedFrequencies[12];
    static int errorObservedFrequencies[12];
    static double crewKoExpectedFrequencies[2];
    static int crewKoObservedFrequencies[2];
    static engine::DateTime startTime;
    static engine::DateTime evacuationStartTime;
};
