/*
 * Gives generator tests repeatable input: random draws replayed from a script, a reset of the
 * state the generator keeps between runs, and scenarios built from a seeded engine. A test
 * installs ScriptedDraws by constructing it, runs the generator, then compares the noted calls and
 * checks that the script is used up. EditorScenario takes its randomness from the engine passed
 * in, not from the installed draws, so the two do not disturb each other.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/generator/BrimlowDraws.h"
#include "game/generator/BrimlowRandom.h"
#include "game/scenario/BrimlowScenarioType.h"

// Draws taken in order from a script; each call is noted as "F min max" or "I min max" so
// a test can check the order of the draws too. An exhausted script fails the test.
class ScriptedDraws : public BrimlowDraws {
public:
    // Construction makes this object the active source and destruction installs null rather than
    // the previous one, so two instances must not overlap in lifetime.
    explicit ScriptedDraws(std::vector<double> values) : values_(values.begin(), values.end()) { Install(this); }
    ~ScriptedDraws() override { Install(nullptr); }
    float Float(float min, float max) override {
        // Noted before the value is taken, because Next names the last noted call when the script
        // runs out.
        calls.push_back("F " + Text(min) + " " + Text(max));
        float v = float(Next());
        EXPECT_GE(v, min);
        EXPECT_LE(v, max);
        return v;
    }
    int Int(int min, int max) override {
        calls.push_back("I " + std::to_string(min) + " " + std::to_string(max));
        // The cast cuts the fraction, so a scripted 2.9 is served as 2. Both bounds count as in
        // range.
        int v = int(Next());
        EXPECT_GE(v, min);
        EXPECT_LE(v, max);
        return v;
    }
    bool exhausted() const { return values_.empty(); }
    std::vector<std::string> calls;

private:
    // Shortens the six decimals of to_string: 0.500000 becomes "0.5", and 100.000000 becomes
    // "100." and then "100". The point stops the trimming, so zeros of the whole part survive.
    static std::string Text(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    double Next() {
        if (values_.empty()) {
            // A non-fatal failure: the code under test carries on with 0, which may also fail the
            // caller's range check when min is above 0.
            ADD_FAILURE() << "the draw script ran out after " << calls.back();
            return 0;
        }
        double v = values_.front();
        values_.pop_front();
        return v;
    }
    std::deque<double> values_;
};

// The generator's statics as the program starts.
inline void ResetGeneratorStatics() {
    // Statics outlive a single test, so without this reset results would depend on which tests ran
    // before.
    BrimlowRandom::lastPlace = 0;
    BrimlowRandom::shouldPutOnLeftSide = false;
}

// A scenario as the generator editor can compose it: any place of its list, any broken
// and burning flags, fire and smoke sections on or off with slider values, an optional
// water time, slider percentages.
inline Schemas::Ptr<Schemas::BrimlowScenarioType> EditorScenario(std::mt19937& rng, int n) {
    using namespace Schemas;
    // Everything below draws from the same engine in sequence, so adding or moving a draw changes
    // all later values for a given seed.
    std::uniform_real_distribution<float> slider(0.0f, 100.0f);
    auto coin = [&] { return (rng() & 1) != 0; };
    auto s = std::make_shared<BrimlowScenarioType>();
    s->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    s->BrimlowInitialData->BrimlowScenarioName = "Drill " + std::to_string(n) + (coin() ? " Ä–旅客" : "");
    // Three outcomes: no description, an empty one, or text with characters that XML must escape.
    if (coin()) s->BrimlowInitialData->BrimlowScenarioDescription = coin() ? "" : "Smoke <aft> & \"fire\"";
    const PlaceType places[] = {PlaceType::AirportRunway, PlaceType::AirportOverrunArea, PlaceType::WildField,
                                PlaceType::River};
    s->BrimlowInitialData->BrimlowPlace = places[rng() % 4];
    s->BrimlowAircraftDamageSet.emplace();
    for (auto part : kLevelEditorDamageOrder) {
        auto d = std::make_shared<BrimlowAircraftDamageType>();
        d->BrimlowAircraftComponent = part;
        d->BrimlowIsBroken = coin();
        d->BrimlowIsOnFire = coin();
        s->BrimlowAircraftDamageSet->push_back(d);
    }
    s->BrimlowDanger = std::make_shared<BrimlowDangerType>();
    auto section = [&] {
        auto d = std::make_shared<BrimlowDangerDynamicsType>();
        // The braces choose the initializer-list overload, which returns values. The two-argument
        // form would return references to temporaries that are gone by the next line. Sorting
        // keeps the first range end at or below the second.
        auto [a, b] = std::minmax({slider(rng), slider(rng)});
        auto [c, e] = std::minmax({slider(rng), slider(rng)});
        d->BrimlowRange1Pre = a;
        d->BrimlowRange2Pre = b;
        d->BrimlowRange1Post = c;
        d->BrimlowRange2Post = e;
        d->BrimlowTimeFromPreToPost = coin() ? 0.0f : std::uniform_real_distribution<float>(0, 600)(rng);
        // Builds the optional's list in place with one element, the section just filled.
        return OptionalList<Ptr<BrimlowDangerDynamicsType>>(std::in_place, 1, d);
    };
    if (coin()) s->BrimlowDanger->BrimlowFireSource = section();
    if (coin()) s->BrimlowDanger->BrimlowSmokeSource = section();
    if (coin()) {
        s->BrimlowDanger->BrimlowWaterTimeToReachMaxLevel = std::uniform_real_distribution<double>(0, 1000)(rng);
        s->BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified = true;
    }
    auto p = std::make_shared<BrimlowPassengersAndCrewType>();
    p->BrimlowUserSeatLengthPercentage = slider(rng);
    p->BrimlowUserSeatWidthPercentage = slider(rng);
    p->BrimlowOccupiedSeatsPercentage = slider(rng);
    p->BrimlowTakeLuggagePercentage = slider(rng);
    // Keeps the two shares adding up to 100, as the editor does.
    p->BrimlowNoErrorPercentage = 100 - p->BrimlowTakeLuggagePercentage;
    p->BrimlowInjuredCrewPercentage = slider(rng);
    s->BrimlowPassengersAndCrew = p;
    return s;
}
