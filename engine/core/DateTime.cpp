/*
 * Turns calendar parts and ISO text into a tick count and back. Now and ParseIso both build their
 * value through FromParts, so its range checks hold for them too. The getters store nothing: each
 * divides ticks anew, the date ones through CivilFromDays, the inverse of DaysFromCivil. They
 * expect ticks of zero or more, since integer division rounds toward zero.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m in 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 to the given date.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Counts the whole years before y with their leap days, then the months and days of y itself.
    // For 2000-03-01, 1999 years give 729635 + 499 - 19 + 4 = 730119, and January and February add
    // 60, making 730179.
    std::int64_t yy = y - 1;
    std::int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400;
    for (int i = 1; i < m; ++i) days += DaysInMonth(y, i);
    return days + d - 1;
}

struct Civil {
    int year, month, day;
};

Civil CivilFromDays(std::int64_t days) {
    // 400-year cycles of 146097 days.
    int y400 = int(days / 146097);
    days -= std::int64_t(y400) * 146097;
    int y100 = int(days / 36524);
    // A 400-year cycle is one day longer than four centuries of 36524 days, so its last day
    // (146096) divides to 4 and must stay in the fourth century. Without this, 0400-12-31 would
    // come out in year 401.
    if (y100 == 4) y100 = 3;
    days -= std::int64_t(y100) * 36524;
    int y4 = int(days / 1461);
    days -= std::int64_t(y4) * 1461;
    int y1 = int(days / 365);
    // The same for the last day of a leap year: day 1460 (0004-12-31) gives 4, and is put back to
    // 3 with 365 days left, which the month loop turns into 31 December.
    if (y1 == 4) y1 = 3;
    days -= std::int64_t(y1) * 365;
    int year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    int month = 1;
    while (days >= DaysInMonth(year, month)) {
        days -= DaysInMonth(year, month);
        ++month;
    }
    return {year, month, int(days) + 1};
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    // The month test stands before DaysInMonth, so that a bad month never reaches its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return std::nullopt;
    std::int64_t t = DaysFromCivil(year, month, day) * TicksPerDay;
    t += (std::int64_t(hour) * 3600 + minute * 60 + second) * TicksPerSecond + millisecond * TicksPerMillisecond;
    return DateTime(t);
}

DateTime DateTime::Now() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t tt = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&tt, &local);
    // Taken from the same clock reading as the seconds, because tm has no field for fractions.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    auto dt = FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, int(ms));
    // Parts that FromParts refuses, such as a tm_sec of 60, give tick 0.
    return dt.value_or(DateTime());
}

DateTime DateTime::AddSeconds(double seconds) const {
    // Halves round away from zero: 0.0167 s adds 17 ms, and a step under half a millisecond adds
    // nothing.
    return DateTime(ticks + std::llround(seconds * 1000.0) * TicksPerMillisecond);
}

int DateTime::Year() const { return CivilFromDays(ticks / TicksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(ticks / TicksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(ticks / TicksPerDay).day; }
int DateTime::Hour() const { return int((ticks % TicksPerDay) / (3600 * TicksPerSecond)); }
int DateTime::Minute() const { return int((ticks % (3600 * TicksPerSecond)) / (60 * TicksPerSecond)); }
int DateTime::Second() const { return int((ticks % (60 * TicksPerSecond)) / TicksPerSecond); }
int DateTime::Millisecond() const { return int((ticks % TicksPerSecond) / TicksPerMillisecond); }

std::string DateTime::ToIsoString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(),
                  Second());
    std::string s = buf;
    if (auto frac = ticks % TicksPerSecond) {
        // Seven padded digits, one per tick place: 2500000 ticks print as .2500000 and are trimmed
        // to .25. The trimming ends because frac is not zero.
        std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(frac));
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        s += f;
    }
    return s;
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
    // yyyy-mm-ddThh:mm:ss[.f{1,7}]
    auto digits = [&](std::size_t pos, std::size_t n, int& out) {
        if (pos + n > text.size()) return false;
        out = 0;
        for (std::size_t i = pos; i < pos + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, s = 0;
    // The length test precedes the direct reads of text[4] and text[7]; digits checks its own
    // bounds. A date alone is accepted and means midnight.
    if (!digits(0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
        !digits(8, 2, d))
        return std::nullopt;
    std::size_t pos = 10;
    if (pos < text.size()) {
        if (text[pos] != 'T' || !digits(11, 2, h) || text.size() < 19 || text[13] != ':' || !digits(14, 2, mi) ||
            text[16] != ':' || !digits(17, 2, s))
            return std::nullopt;
        pos = 19;
    }
    std::int64_t frac = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t start = pos;
        std::int64_t scale = TicksPerSecond;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (pos - start < 7) {
                // Each digit is worth a tenth of the one before: .25 gives 2 x 1000000 + 5 x
                // 100000 = 2500000 ticks. Digits past the seventh are read but dropped, not
                // rounded.
                scale /= 10;
                frac += (text[pos] - '0') * scale;
            }
            ++pos;
        }
        if (pos == start) return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;  // zone suffixes and trailing text
    // Well-formed text can still fail here, as 2015-02-29 does. The fraction is added afterwards
    // because FromParts takes nothing finer than milliseconds.
    auto dt = FromParts(y, mo, d, h, mi, s);
    if (!dt) return std::nullopt;
    return dt->AddTicks(frac);
}

}  // namespace engine
