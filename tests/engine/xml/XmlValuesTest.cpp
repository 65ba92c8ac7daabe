/*
 * Checks how ints, doubles, booleans and date-times are read from text and written back. Tables of
 * text and expected outcome drive the checks: ExpectAll runs each text through the parser it is
 * given, Show turns the result into text or an error line, and the two strings are compared. A
 * table thus exercises the parser and the formatter of its type together. Doubles also get a round
 * trip over random bit patterns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "engine/xml/XmlValues.h"

using namespace engine::xml;

namespace {

// The formatter is chosen at compile time from T. Whatever is not a double, bool or DateTime falls
// to FormatInt, so a new value type needs its own branch above that.
template <class T>
std::string Show(const Result<T>& r) {
    if (!r) return "error: " + r.error();
    if constexpr (std::is_same_v<T, double>) return FormatDouble(r.value());
    else if constexpr (std::is_same_v<T, bool>) return FormatBool(r.value());
    else if constexpr (std::is_same_v<T, engine::DateTime>) return FormatDateTime(r.value());
    else return FormatInt(r.value());
}

struct Case {
    const char* text;
    std::string shown;  // the value as formatted, or the start of "error: ..."
};

void ExpectAll(const std::vector<Case>& cases, auto parse) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        std::string shown = Show(parse(c.text));
        // An expectation that begins with "error" is matched as a prefix: the bare word accepts
        // whatever message follows, a longer one pins the wording.
        if (c.shown.starts_with("error")) EXPECT_EQ(shown.substr(0, c.shown.size()), c.shown);
        else EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace

TEST(XmlValues, Integers) {
    ExpectAll({{"42", "42"}, {" +7\n", "7"}, {"-0", "0"}, {"-2147483648", "-2147483648"},
               {"2147483648", "error: '2147483648' is outside the range of an int"},
               {"1.0", "error: '1.0' is not an integer"}, {"", "error"}, {"+", "error"}, {"--1", "error"},
               {"1 2", "error"}, {"0x10", "error"}},
              ParseInt);
}

TEST(XmlValues, Doubles) {
    // Magnitudes beyond a double's range are not errors: 1e400 gives INF and 1e-400 gives 0. The
    // special values are case-sensitive, so INF reads and inf does not.
    ExpectAll({{"1.5", "1.5"}, {" .5 ", "0.5"}, {"1.", "1"}, {"-1E-3", "-0.001"}, {"+2e2", "200"},
               {"INF", "INF"}, {"+INF", "INF"}, {"-INF", "-INF"}, {"NaN", "NaN"}, {"-0", "-0"},
               {"1e400", "INF"}, {"-1e400", "-INF"}, {"1e-400", "0"}, {"0.000e999999999999", "0"},
               {"1,5", "error: '1,5' is not a number"}, {"inf", "error"}, {"nan", "error"}, {"Infinity", "error"},
               {"0x10", "error"}, {"1e", "error"}, {".", "error"}, {"", "error"}, {"1.5.2", "error"}},
              ParseDouble);
}

TEST(XmlValues, ShortestDoubleTextReadsBackExactly) {
    EXPECT_EQ(FormatDouble(0.1), "0.1");
    EXPECT_EQ(FormatDouble(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(FormatDouble(1e21), "1e+21");
    std::mt19937_64 rng(7);
    std::vector<double> values{std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::min(), 5e-324, 123456789.125};
    for (int i = 0; i < 2000; ++i) {
        // Random bits reach all exponents, tiny and huge alike. Infinities and NaNs are left out.
        double v = std::bit_cast<double>(rng());
        if (std::isfinite(v)) values.push_back(v);
    }
    for (double v : values) {
        auto back = ParseDouble(FormatDouble(v));
        ASSERT_TRUE(back.ok()) << FormatDouble(v);
        // Compared as bits, because == would let -0 pass for 0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.value()), std::bit_cast<std::uint64_t>(v)) << FormatDouble(v);
    }
}

TEST(XmlValues, Booleans) {
    ExpectAll({{"true", "true"}, {"false", "false"}, {" 1 ", "true"}, {"0", "false"},
               {"True", "error: 'True' is not a boolean"}, {"yes", "error"}, {"", "error"}},
              ParseBool);
}

TEST(XmlValues, DateTimes) {
    ExpectAll({{"2015-01-01T15:00:54", "2015-01-01T15:00:54"},
               {"2015-01-01T15:00:54.25", "2015-01-01T15:00:54.25"},
               {"2016-02-29T23:59:59.1234567", "2016-02-29T23:59:59.1234567"},
               {"2015-01-01T15:00:54Z", "error: '2015-01-01T15:00:54Z' has a time-zone suffix"},
               {"2015-01-01T15:00:54.5+01:00", "error: '2015-01-01T15:00:54.5+01:00' has a time-zone suffix"},
               {"2015-01-01T15:00:54-05:00", "error: '2015-01-01T15:00:54-05:00' has a time-zone suffix"},
               {"2015-01-01", "error: '2015-01-01' is not a date-time"}, {"2015-02-29T00:00:00", "error"},
               {"2015-01-01 15:00:54", "error"}, {"2015-01-01T25:00:00", "error"}, {"0000-01-01T00:00:00", "error"},
               {"2015-01-01T15:00:54.", "error"}, {"", "error"}},
              ParseDateTime);
    // Ticks count from the start of year 1.
    EXPECT_EQ(ParseDateTime("0001-01-01T00:00:00").value().ticks, 0);
}
