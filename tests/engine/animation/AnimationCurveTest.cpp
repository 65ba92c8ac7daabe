/*
 * Exercises curves through the JSON codec: text is parsed and read into a curve, which is then
 * evaluated at chosen times, and one curve is also written out and read back. Read problems go to
 * a collecting load context, so a test can count them, and a refused read must leave the curve's
 * earlier keys in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationCurve.h"

namespace engine {
namespace {

class Errors : public LoadContext {
public:
    std::vector<std::string> errors;
    GameObject* ResolveObject(std::string_view) override { return nullptr; }
    GameObject* ResolveTemplate(std::string_view) override { return nullptr; }
    void Error(std::string message) override { errors.push_back(std::move(message)); }
};

TEST(AnimationCurveTest, KeysWithoutSlopesMakeAPiecewiseLinearCurveHeldAtItsEnds) {
    Errors ctx;
    AnimationCurve c;
    FieldCodec<AnimationCurve>::Read(Json::parse("[[0, 0], [0.5, 2], [3, 0]]"), c, ctx);
    // Halfway between keys gives the mean: 0.25 lies midway from 0 to 0.5, and 1.75 midway from
    // 0.5 to 3, so both give 1.
    ASSERT_TRUE(ctx.errors.empty());
    struct Case {
        float t, v;
    } cases[] = {{-1, 0}, {0, 0}, {0.25f, 1}, {0.5f, 2}, {1.75f, 1}, {3, 0}, {10, 0}};
    for (auto& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-5) << k.t;
}

TEST(AnimationCurveTest, SlopedKeysEaseAndTheCurveSurvivesARoundTrip) {
    AnimationCurve ease({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6);  // smoothstep
    Errors ctx;
    AnimationCurve back;
    FieldCodec<AnimationCurve>::Read(FieldCodec<AnimationCurve>::Write(ease), back, ctx);
    EXPECT_NEAR(back.Evaluate(0.25f), 0.15625f, 1e-6);
    // A curve without keys evaluates to 0.
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
}

TEST(AnimationCurveTest, MalformedCurvesAreReported) {
    for (const char* text : {R"("fast")", "[[0]]", R"([[0, "a"]])", "[[1, 0], [0, 1]]"}) {
        Errors ctx;
        // The key of value 5 shows whether a failed read touched the curve.
        AnimationCurve c({{0, 5}});
        FieldCodec<AnimationCurve>::Read(Json::parse(text), c, ctx);
        EXPECT_EQ(ctx.errors.size(), 1u) << text;
        EXPECT_EQ(c.Evaluate(0), 5.0f) << "a bad curve keeps what was there: " << text;
    }
}

}  // namespace
}  // namespace engine
