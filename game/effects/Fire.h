#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class Light;
class ParticleSystem;
}  // namespace engine

// A visible fire of the scene (cabin fire, engine fire, the fire of a death sequence):
// flame, sparks and smoke-cloud emitters, a light and a looping sound. It lights up while
// something enters its trigger volume and fades in over timeToFull seconds.
class Fire : public engine::Component {
public:
    // Switches emission, light and sound; nothing when already in that state. Switched
    // off, the fade-in starts again from 0 next time.
    void SetActive(bool active);
    void SetIntensity(float value) { intensity = engine::Mathf::Clamp01(value); }
    float GetUsedIntensity() const { return intensity * slowActivation; }

    engine::Handle<engine::AudioSource> audio;
    float intensity = 1.0f;
    bool activeAtStart = false;
    float timeToFull = 1.0f;
    // 0 just lit, 1 or more fully developed (the level scripts test that).
    float slowActivation = 0.0f;
    bool activated = true;
    engine::Color baseMainColor;
    engine::Handle<engine::ParticleSystem> flame, sparks, fireCloud;
    engine::Handle<engine::Light> pointLight;
    float startLightIntensity = 0.0f;

    template <class F>
    static void Reflect(F& f) {
        f("intensity", &Fire::intensity)("activeAtStart", &Fire::activeAtStart)("timeToFull", &Fire::timeToFull);
    }

    void OnTriggerEnter(engine::Collider&) override { SetActive(true); }
    // Contacts are not counted: the first collider to leave puts the fire out.
    void OnTriggerExit(engine::Collider&) override { SetActive(false); }

protected:
    void Awake() override;
    void Update() override;

private:
    void ApplyProperties();
};
