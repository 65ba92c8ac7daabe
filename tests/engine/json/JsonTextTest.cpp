/*
 * Checks JsonText in both directions: OrderedJson values are written and compared with exact text,
 * and text is parsed and then either written back or refused. The expected strings fix key order,
 * spacing, number format and escaping, so a change in one of these shows up as a failed
 * comparison. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/json/JsonText.h"

using namespace engine;

TEST(JsonText, WritesCompactInInsertionOrder) {
    OrderedJson record;
    record["type"] = "DMSession";
    record["data"]["Level"] = "RunwayOverrun";
    record["data"]["Badge"] = -1;
    record["data"]["Actions"] = OrderedJson::array();
    // The inner list consists of pairs that start with a string, so it becomes an object and not
    // an array of arrays.
    record["data"]["Actions"].push_back({{"PosX", 1.5f}, {"BehaviorName", "Bend"}});
    record["data"]["Ok"] = true;
    record["data"]["None"] = nullptr;
    EXPECT_EQ(JsonText::Write(record),
              R"({"type":"DMSession","data":{"Level":"RunwayOverrun","Badge":-1,)"
              R"("Actions":[{"PosX":1.5,"BehaviorName":"Bend"}],"Ok":true,"None":null}})");
    EXPECT_EQ(JsonText::Write(OrderedJson::object()), "{}");
}

TEST(JsonText, FloatsHaveSevenDigitsAndNamedSpecials) {
    const float inf = std::numeric_limits<float>::infinity();
    // Seven significant digits are kept: 1234567 still fits, while 12345678 has eight and is
    // rounded to 1.234568e+07. Infinities and NaN have no JSON number, so they are written as
    // quoted names.
    std::pair<float, const char*> cases[] = {
        {92.7f, "92.7"},          {0.1f, "0.1"},          {1.0f, "1"},
        {-0.5f, "-0.5"},          {1234567.0f, "1234567"}, {12345678.0f, "1.234568e+07"},
        {3.14159274f, "3.141593"}, {inf, "\"INFINITY\""},   {-inf, "\"NEGINFINITY\""},
        {std::nanf(""), "\"NaN\""},
    };
    for (auto [value, text] : cases) EXPECT_EQ(JsonText::Write(OrderedJson(value)), text) << value;
    EXPECT_EQ(JsonText::Write(OrderedJson(2147483647)), "2147483647");
    // Beyond 32 bits, and written in full: integers do not go through the seven-digit float
    // format.
    EXPECT_EQ(JsonText::Write(OrderedJson(std::int64_t(1) << 40)), "1099511627776");
}

TEST(JsonText, EscapesStringsAndRepairsBadUtf8) {
    OrderedJson v;
    v["q\"k"] = "line\nbreak \\ \"quoted\" 安全带";
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape. The byte FF cannot occur in UTF-8 and comes out as U+FFFD.
    v["bad"] = std::string("a\xFF" "b");
    EXPECT_EQ(JsonText::Write(v), "{\"q\\\"k\":\"line\\nbreak \\\\ \\\"quoted\\\" 安全带\",\"bad\":\"a\uFFFDb\"}");
}

TEST(JsonText, ParsesKeepingOrderAndReportsMalformedText) {
    auto v = JsonText::Parse(R"({"z":1,"a":[true,"x"],"m":{"k":2.5}})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->begin().key(), "z");
    EXPECT_EQ(JsonText::Write(*v), R"({"z":1,"a":[true,"x"],"m":{"k":2.5}})");

    // A parsed null is a result that holds null, which differs from the empty result of a failed
    // parse.
    auto none = JsonText::Parse("null");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->is_null());

    for (const char* bad : {"", "{", "{\"a\":}", "7e/8sRWiKgOZv0Ws", "{\"a\":1}x"}) {
        std::string error;
        EXPECT_FALSE(JsonText::Parse(bad, &error)) << bad;
        EXPECT_NE(error.find("parse error"), std::string::npos) << error;
    }
    // Refused by the reader for another reason than syntax: still no value, never a throw.
    for (const char* outOfRange : {"1e999", "{\"type\":\"X\",\"data\":-1e999}"}) {
        std::string error;
        EXPECT_FALSE(JsonText::Parse(outOfRange, &error)) << outOfRange;
        EXPECT_FALSE(error.empty()) << outOfRange;
    }
}
