#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A zone-less calendar date-time in 100-nanosecond ticks since 0001-01-01 00:00:00
// (proleptic Gregorian). The scenario clock is one of these, compared as written.
struct DateTime {
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = TicksPerSecond * 86'400;

    std::int64_t ticks = 0;

    constexpr DateTime() = default;
    constexpr explicit DateTime(std::int64_t t) : ticks(t) {}

    // Out-of-range parts give nullopt.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0);
    // The local wall-clock time (for records).
    static DateTime Now();

    // Adds seconds rounded to the nearest whole millisecond (the scenario clock's step).
    DateTime AddSeconds(double seconds) const;
    DateTime AddTicks(std::int64_t t) const { return DateTime(ticks + t); }
    // Seconds from other to this (positive when this is later).
    double SecondsSince(DateTime other) const { return double(ticks - other.ticks) / TicksPerSecond; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;

    // "2015-01-01T10:20:30" with ".fffffff" when there are sub-second ticks.
    std::string ToIsoString() const;
    // Reads the zone-less xs:dateTime form; a zone suffix ('Z', '+hh:mm') is rejected.
    static std::optional<DateTime> ParseIso(std::string_view text);

    auto operator<=>(const DateTime&) const = default;
};

}  // namespace engine
