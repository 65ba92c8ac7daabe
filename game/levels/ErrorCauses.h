/*
 * Two error enumerations and their names, tied together by position alone: CauseName casts the
 * cause to an int and reads the name at that index, so enumerators, names and counts have to
 * change together. An enumerator inserted in the middle also shifts the values that index the text
 * tables.
 */
#pragma once
#include <array>
#include <string_view>

// The causes of the scripted levels' fatal and non-fatal errors, by value; the play
// records write their names. DunmereErrorManager (the fatal-error manager) uses them.
enum class FatalErrorCause {
    NoOxygenMask, NoSeatBeltLanding, NoSeatBeltTakeOff, NoSeatBeltTaxi, NoSeatBelt, NoBrace, NoTakeLifeVest,
    EarlyInflateLiveVest, DrownOnSeats, BurstOnSeats, KeepLuggage, DrownOnAisle, InsideSmoke, LongInsideSmoke,
    BurstOnAisle, WaterDoor, FireDoor, DebrisDoor, BurstBecauseOfLuggager, NoLifeVest, FallFromWings,
    FallFromWingsWrongPlace, HurtInUnsafeArea,
};
// Sizes the name array: with too many names it doesn't compile, with too few the tail reads as
// empty names.
inline constexpr int kFatalErrorCauseCount = 23;

enum class NonFatalErrorCause {
    StandNoVest, LifeVestNoWater, WastedTimeOnSeat, TakenLuggage, WrongDirection, WastedTimeOnAisle,
    SitOnRaftBlocking,
};
inline constexpr int kNonFatalErrorCauseCount = 7;

inline std::string_view CauseName(FatalErrorCause c) {
    static constexpr std::array<std::string_view, kFatalErrorCauseCount> names = {
        "NoOxygenMask", "NoSeatBeltLanding", "NoSeatBeltTakeOff", "NoSeatBeltTaxi", "NoSeatBelt", "NoBrace",
        "NoTakeLifeVest", "EarlyInflateLiveVest", "DrownOnSeats", "BurstOnSeats", "KeepLuggage", "DrownOnAisle",
        "InsideSmoke", "LongInsideSmoke", "BurstOnAisle", "WaterDoor", "FireDoor", "DebrisDoor",
        "BurstBecauseOfLuggager", "NoLifeVest", "FallFromWings", "FallFromWingsWrongPlace", "HurtInUnsafeArea"};
    int i = int(c);
    // FireDoor is 16 and gives the seventeenth name; a cast value of 23 or -1 gives an empty view
    // instead of reading past the array.
    return i >= 0 && i < kFatalErrorCauseCount ? names[std::size_t(i)] : std::string_view();
}

inline std::string_view CauseName(NonFatalErrorCause c) {
    static constexpr std::array<std::string_view, kNonFatalErrorCauseCount> names = {
        "StandNoVest", "LifeVestNoWater", "WastedTimeOnSeat", "TakenLuggage", "WrongDirection",
        "WastedTimeOnAisle", "SitOnRaftBlocking"};
    int i = int(c);
    return i >= 0 && i < kNonFatalErrorCauseCount ? names[std::size_t(i)] : std::string_view();
}
