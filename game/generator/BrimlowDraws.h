#pragma once

// Where the mission generator and the translation take their random numbers: the game's
// shared source unless a test installs its own, so a mission can be drawn from fixed values.
class BrimlowDraws {
public:
    virtual ~BrimlowDraws() = default;
    // Uniform in [min, max], both included (Utils::MyRandomFloat).
    virtual float Float(float min, float max) = 0;
    // Both bounds included (Utils::MyRandomInt).
    virtual int Int(int min, int max) = 0;

    static BrimlowDraws& Current();
    // Null goes back to the shared source. The installer keeps the object alive.
    static void Install(BrimlowDraws* draws);
};
