/*
 * Eases a shown strength towards the requested one and turns it into three noise-driven rotations
 * on the object. ToZero hands control to a fader, and while that runs LateUpdate ignores the
 * target. The last applied shake stays in addRotation for removal in the next frame.
 */
#include "game/effects/ShakeCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Time;

CABINDRILL_COMPONENT(ShakeCamera);

engine::Handle<ShakeCamera> ShakeCamera::instance;

namespace {
constexpr float kRiseRate = 7.0f;
constexpr float kFallRate = 3.0f;
}  // namespace

void ShakeCamera::Awake() { instance = this; }

void ShakeCamera::ToZero(float seconds) {
    toZeroFader = Utility::Fader(seconds);
    toZeroFader.StartFadeUp(1);
    savedIntensity = intensity;  // the target, not what is shown
    intensity = 0.0f;
}

void ShakeCamera::LateUpdate() {
    if (toZeroFader.IsFading()) {
        lerpIntensity = savedIntensity * (1.0f - toZeroFader.GetValue());
    } else {
        float rate = intensity > lerpIntensity ? kRiseRate : kFallRate;
        // The clamp stops a long frame from overshooting the target. At 0.02 s a rise covers 14 %
        // of the remaining gap, a fall 6 %.
        lerpIntensity = Mathf::Lerp(lerpIntensity, intensity, Mathf::Clamp01(Time::deltaTime() * rate));
    }
    if (magnitude <= 0.0f) return;

    auto& t = transform();
    // Must come before the axes are read below, so that they belong to the unshaken orientation.
    t.SetLocalRotation(Quaternion::Inverse(addRotation) * t.localRotation());
    const float l = lerpIntensity, m = magnitude, s = Time::time() * velocity;
    Quaternion yaw = Quaternion::AngleAxis(l * 30.0f * m * (Mathf::PerlinNoise(s, 0) - 0.5f), t.up());
    Quaternion pitch = Quaternion::AngleAxis(l * 60.0f * m * (Mathf::PerlinNoise(0, s) - 0.5f), t.right());
    Quaternion roll = Quaternion::AngleAxis(l * 10.0f * m * (Mathf::PerlinNoise(s, s) - 0.5f), t.forward());
    addRotation = roll * (pitch * yaw);
    t.SetLocalRotation(addRotation * t.localRotation());
}
