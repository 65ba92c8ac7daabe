#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Material;
class ParticleSystem;
}  // namespace engine
class Fire;
class SmokeSource;

// A visible smoke volume: a cabin-smoke emitter and, optionally, an under-smoke one
// that takes a brownish tint near a burning fire. It shows while something touches its
// trigger volume, as thick as the smoke source that touches it.
class Smoke : public engine::Component {
public:
    // Switches emission; nothing when already in that state. Unlike a fire it keeps
    // its fade-in progress while off.
    void SetActive(bool active);
    float GetUsedIntensity() const { return intensity * slowActivation; }
    // Replaced by the next frame's recomputation.
    void SetIntensity(float value) { intensity = engine::Mathf::Clamp01(value); }

    float baseIntensity = 1.0f;
    float intensity = 0.0f;
    bool activeAtStart = false;
    float timeToFull = 5.0f;
    float slowActivation = 0.0f;
    bool activated = true;
    std::shared_ptr<engine::Material> cabinSmokeMat, underSmokeMat;
    engine::Handle<engine::ParticleSystem> cabinSmoke, underSmoke;
    engine::Color baseMainColor;  // acacac
    engine::Color tintMainColor;  // ac9477
    engine::Color settedCabinSmokeColor;
    float startCabinSmokeAlpha = 1.0f;
    engine::Handle<Fire> closestFire;
    float maxFireDistance = 15.0f;
    engine::Handle<SmokeSource> mySmokeSource;

    Smoke();

    template <class F>
    static void Reflect(F& f) {
        f("baseIntensity", &Smoke::baseIntensity)("activeAtStart", &Smoke::activeAtStart)(
            "timeToFull", &Smoke::timeToFull)("maxFireDistance", &Smoke::maxFireDistance);
    }

    void OnTriggerEnter(engine::Collider& other) override;
    // Contacts are not counted: the first collider to leave switches the smoke off.
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};
