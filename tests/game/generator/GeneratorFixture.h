#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/generator/BrimlowDraws.h"
#include "game/generator/BrimlowRandom.h"

// Draws taken in order from a script; each call is noted as "F min max" or "I min max" so
// a test can check the order of the draws too. An exhausted script fails the test.
class ScriptedDraws : public BrimlowDraws {
public:
    explicit ScriptedDraws(std::vector<double> values) : values_(values.begin(), values.end()) { Install(this); }
    ~ScriptedDraws() override { Install(nullptr); }
    float Float(float min, float max) override {
        calls.push_back("F " + Text(min) + " " + Text(max));
        float v = float(Next());
        EXPECT_GE(v, min);
        EXPECT_LE(v, max);
        return v;
    }
    int Int(int min, int max) override {
        calls.push_back("I " + std::to_string(min) + " " + std::to_string(max));
        int v = int(Next());
        EXPECT_GE(v, min);
        EXPECT_LE(v, max);
        return v;
    }
    bool exhausted() const { return values_.empty(); }
    std::vector<std::string> calls;

private:
    static std::string Text(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
    double Next() {
        if (values_.empty()) {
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
    BrimlowRandom::lastPlace = 0;
    BrimlowRandom::shouldPutOnLeftSide = false;
}
