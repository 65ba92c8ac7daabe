/*
 * Derives a fade value from elapsed game time whenever it is read. Begin and StartFade stamp the
 * start time, Refresh turns the time since then into progress, Directed mirrors it for a downward
 * fade, and the Get methods shape the result. Passes are counted in Refresh, so IsFading stays
 * true after the time is up until a value is read.
 */
#include "game/common/Fader.h"

#include <cmath>
#include <numbers>

#include "engine/core/World.h"

namespace {
double Now() { return engine::Time::timeAsDouble(); }
}  // namespace

void Utility::Fader::Begin(Directions d, int passes) {
    direction = d;
    repetition = passes;
    startValue = 0.0f;
    fader = 0.0f;
    faderTimer = Now();
    fading = true;
}

void Utility::Fader::StartFade() {
    // Moving the start into the past makes the fade begin partway: a startValue of 0.25 over 4
    // seconds sets it back 1 second.
    faderTimer = Now() - double(Clamp01(startValue)) * duration;
    fading = true;
}

void Utility::Fader::Reset(float newDuration) {
    if (newDuration != -1.0f) duration = newDuration;
    fading = false;
    startValue = 0.0f;
    fader = 0.0f;
}

void Utility::Fader::Refresh() {
    if (!fading) return;
    double now = Now();
    // A zero duration finishes at once instead of reading 0/0.
    double raw = duration > 0.0f ? (now - faderTimer) / duration : 1.0;
    // The small tolerance lets a pass that falls short of 1 by a rounding error count as finished.
    if (raw >= 1.0 - 1e-6) {
        --repetition;
        // A repetition of 0, the default, also ends after one pass.
        if (repetition <= 0) {
            raw = 1.0;
            fading = false;
        } else {
            raw = 0.0;
            faderTimer = now;
        }
    }
    fader = float(raw < 0 ? 0 : raw);
}

float Utility::Fader::Directed() {
    Refresh();
    return direction == Directions::up ? fader : 1.0f - fader;
}

float Utility::Fader::GetValue() { return Directed(); }

float Utility::Fader::GetCosValue() { return (1.0f - std::cos(std::numbers::pi_v<float> * Directed())) / 2.0f; }

float Utility::Fader::GetFastSlowValue() {
    float v = Directed();
    return 1.0f - (v - 1.0f) * (v - 1.0f);
}

float Utility::Fader::GetSlowFastValue() {
    float v = Directed();
    return v * v;
}

// Rises to 1 at the halfway point and returns to 0; the clamp removes the tiny negative sine that
// rounding pi can give at the end.
float Utility::Fader::GetSinValue() { return Clamp01(std::sin(std::numbers::pi_v<float> * Directed())); }
