#pragma once
#include "engine/animation/AnimationCurve.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
class Light;
class ParticleSystem;
}  // namespace engine

// The engine explosion of the ditching and crash-landing levels: explosion, burning
// engine, flickering fire light, growing smoke and camera shake, and at the end the
// landing. In the softened mode an engine shutdown sound replaces the explosion.
class ExplosionManager : public engine::Component {
public:
    static engine::Handle<ExplosionManager> instance;

    // Once; nothing while active.
    void Play();
    // The end of the flight (landing sound, then everything off, then the shake fades);
    // nothing unless active.
    void Stop();
    // After a rewind: the engine burns again at its end values. Before any explosion it
    // only keeps the engine running, so that the explosion can still come.
    void Reset();

    engine::AudioClipRef explosionClip, fireClip, landingClip, engineClip, engineShutDown;
    engine::Handle<engine::Light> lightSource;
    engine::Handle<engine::AudioSource> fireSource, explosionSource, landingSource, engineSource;
    float timer = 0.0f;  // seconds since the explosion, never reset
    bool activated = false;
    bool explosionTriggered = false;
    engine::Handle<engine::ParticleSystem> explosion, fire, smoke;
    engine::AnimationCurve shakeCameraCurve;
    bool fearful = true;

    template <class F>
    static void Reflect(F& f) {
        f("shakeCameraCurve", &ExplosionManager::shakeCameraCurve);
    }

protected:
    void Awake() override { instance = this; }
    void Start() override;
    void Update() override;

private:
    engine::Routine Landing();
    void SetLightShown(bool shown);
};
