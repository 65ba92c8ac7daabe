/*
 * Checks rotations, colour conversion, noise, seeded random numbers and date arithmetic, by
 * comparing results with known values or by converting there and back. The random generator keeps
 * its state between calls, so the test that reads it seeds it first. Computed floats are mostly
 * compared within a tolerance, while tick counts and repeated draws must match exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/DateTime.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(MathTest, EulerRoundTripAndAxes) {
    for (Vector3 e : {Vector3{30, 40, 50}, Vector3{0, 270, 0}, Vector3{350, 10, 0}}) {
        // Different angle triples can describe one rotation, so the angle between the two
        // rotations is measured, not the difference of the triples.
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0, 1e-2);
    }
    Vector3 r = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(r.x, 1, 1e-5);  // yaw +90 turns forward to the right
    Vector3 d = Quaternion::Euler(90, 0, 0) * Vector3::forward();
    EXPECT_NEAR(d.y, -1, 1e-5);  // pitch +90 looks down
    // (1, 0, 1) lies halfway between forward and right, hence a yaw of 45 degrees.
    Quaternion look = Quaternion::LookRotation({1, 0, 1});
    EXPECT_NEAR(look.eulerAngles().y, 45, 1e-3);
}

TEST(MathTest, HsbConversion) {
    // Hue runs 0..1 round the colour circle: 1/3 is green, 2/3 blue. With saturation 0 the hue has
    // no effect, so the last case gives 0.25 in each channel and keeps its alpha.
    struct Case {
        HSBColor hsb;
        Color rgb;
    } cases[] = {
        {{0, 1, 1}, {1, 0, 0}},
        {{1.0f / 3, 1, 1}, {0, 1, 0}},
        {{2.0f / 3, 1, 0.5f}, {0, 0, 0.5f}},
        {{0.5f, 0, 0.25f, 0.3f}, {0.25f, 0.25f, 0.25f, 0.3f}},
    };
    for (auto& c : cases) {
        Color out = c.hsb.ToColor();
        EXPECT_NEAR(out.r, c.rgb.r, 1e-4);
        EXPECT_NEAR(out.g, c.rgb.g, 1e-4);
        EXPECT_NEAR(out.b, c.rgb.b, 1e-4);
        EXPECT_FLOAT_EQ(out.a, c.rgb.a);
        HSBColor back = HSBColor::FromColor(out);
        EXPECT_NEAR(back.ToColor().g, out.g, 1e-4);
    }
}

TEST(MathTest, PerlinNoiseStaysInUnitRangeAndIsSmooth) {
    float prev = Mathf::PerlinNoise(0.0f, 0.5f);
    for (int i = 1; i < 2000; ++i) {
        float v = Mathf::PerlinNoise(i * 0.01f, 0.5f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Samples lie 0.01 apart, so a jump at a cell border would show here.
        ASSERT_LT(std::fabs(v - prev), 0.05f);
        prev = v;
    }
}

TEST(MathTest, RandomIsRepeatableForASeed) {
    Random::InitState(42);
    float a = Random::Range(0.0f, 1.0f);
    int b = Random::Range(0, 100);
    // Seeding restarts the sequence, so the draws must follow in the same order, float before int.
    Random::InitState(42);
    EXPECT_EQ(a, Random::Range(0.0f, 1.0f));
    EXPECT_EQ(b, Random::Range(0, 100));
}

TEST(DateTimeTest, ClockArithmeticAndParsing) {
    auto t = DateTime::FromParts(2015, 1, 1, 10, 0, 0).value();
    EXPECT_EQ(t.AddSeconds(0.0204).ticks - t.ticks, 20 * DateTime::TicksPerMillisecond);  // whole ms
    EXPECT_EQ(t.AddSeconds(86400.0).Day(), 2);
    EXPECT_DOUBLE_EQ(t.AddSeconds(1.5).SecondsSince(t), 1.5);
    auto leap = DateTime::FromParts(2016, 2, 29, 23, 59, 59, 999).value();
    EXPECT_EQ(leap.ToIsoString(), "2016-02-29T23:59:59.999");
    // An empty optional never equals a value, so a failed parse fails here too.
    EXPECT_EQ(DateTime::ParseIso("2016-02-29T23:59:59.999"), leap);
    EXPECT_EQ(DateTime::ParseIso("2009-01-15T10:20:30")->Hour(), 10);
    EXPECT_FALSE(DateTime::ParseIso("2009-01-15T10:20:30Z"));
    EXPECT_FALSE(DateTime::ParseIso("2009-01-15T10:20:30+01:00"));
    EXPECT_FALSE(DateTime::ParseIso("2015-02-29T00:00:00"));
    EXPECT_LT(t, t.AddSeconds(0.001));
}
