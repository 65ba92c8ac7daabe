#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/common/Fader.h"

// The shake of the player's camera. Others set the target strength (Intensity); after
// all per-frame steps the shown strength eases towards it and the object is turned by
// noise, the previous frame's shake taken off first so that it never accumulates.
class ShakeCamera : public engine::Component {
public:
    static engine::Handle<ShakeCamera> instance;

    float Intensity() const { return intensity; }
    void SetIntensity(float value) { intensity = value; }
    // Fades the shake out over the given seconds from the current target; the target becomes 0.
    void ToZero(float seconds);

    float magnitude = 1.0f;
    float velocity = 6.0f;
    engine::Quaternion addRotation = engine::Quaternion::identity();
    float intensity = 0.0f;
    float lerpIntensity = 0.0f;
    float savedIntensity = 0.0f;
    Utility::Fader toZeroFader{1.0f};

    template <class F>
    static void Reflect(F& f) {
        f("magnitude", &ShakeCamera::magnitude)("velocity", &ShakeCamera::velocity);
    }

protected:
    void Awake() override;
    void LateUpdate() override;
};
