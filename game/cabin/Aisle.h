#pragma once
#include "game/cabin/PassengerTriggeredAudioSource.h"

// An aisle zone: names a stretch of the cabin and which aisle of the row it is, and plays
// the crowd noise of the people standing in it.
class Aisle : public PassengerTriggeredAudioSource {
public:
    enum class AisleName {
        Doors1 = 0,
        WingsTo1 = 1,
        WingDoors = 2,
        WingsTo2 = 3,
        From1To2L = 4,
        From1To2R = 5,
        Doors2 = 6,
        From2To3L = 7,
        From2To3R = 8,
        Doors3 = 9,
        From3To4L = 10,
        From3To4R = 11,
        Doors4 = 12,
        From4To5L = 13,
        From4To5R = 14,
        Doors5 = 15,
    };
    // Center is the single aisle of a row without central seats; FullWidth no particular aisle.
    enum class AislePosition { Right = 0, Left = 1, Center = 2, FullWidth = 3 };

    AisleName aisleName = AisleName::Doors1;
    AislePosition aislePosition = AislePosition::FullWidth;

    template <class F>
    static void Reflect(F& f) {
        f("aisleName", &Aisle::aisleName)("aislePosition", &Aisle::aislePosition);
    }

protected:
    void Awake() override;
};
