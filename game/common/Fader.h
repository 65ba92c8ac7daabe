#pragma once
#include "game/common/Utility.h"

// A value that runs from 0 to 1 over a duration on the game clock, for a number of
// passes, read linear or shaped. Brought up to date whenever it is read.
class Utility::Fader {
public:
    enum class Directions { down = -1, up = 1 };

    Fader() = default;
    explicit Fader(float duration) : duration(duration) {}
    Fader(float startValue, Directions direction, float duration)
        : duration(duration), startValue(startValue), direction(direction) {}
    Fader(Directions direction, float duration, float completedShare)
        : duration(duration), startValue(Clamp01(completedShare)), direction(direction) {}

    void StartFadeUp(int passes = 1) { Begin(Directions::up, passes); }
    void StartFadeDown(int passes = 1) { Begin(Directions::down, passes); }
    // Starts with the current direction and passes, as if startValue of the pass had run.
    void StartFade();
    void StopFade() { fading = false; }
    // -1 keeps the duration.
    void Reset(float newDuration = -1.0f);

    float GetValue();
    float GetCosValue();
    float GetFastSlowValue();
    float GetSlowFastValue();
    float GetSinValue();

    bool IsFading() const { return fading; }
    Directions Direction() const { return direction; }
    void SetDirection(Directions d) { direction = d; }
    float Duration() const { return duration; }
    void SetDuration(float d) { duration = d; }

    // Fields in the order the game knows them.
    bool fading = false;
    double faderTimer = 0;  // game time at which the running pass counts as started
    float duration = 1.0f;
    float startValue = 0.0f;
    float fader = 0.0f;
    Directions direction = Directions::up;
    int repetition = 0;

private:
    static float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
    void Begin(Directions d, int passes);
    void Refresh();
    float Directed();
};
