#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A particle emitter (flames, sparks, smoke, water). Headless it keeps its state: whether
// it plays and emits, and the settings a window backend will emit with. It plays from
// creation when playOnAwake is set (also on each reactivation) and stops when switched off;
// one that does not loop stops emitting after `duration` and stops playing once its last
// particles have lived `startLifetime`.
class ParticleSystem : public Component {
public:
    bool emissionEnabled = true;
    float rateOverTime = 10;  // particles per second
    Color startColor = Color::white();
    float startLifetime = 5;  // seconds
    float startSize = 1;
    float startSpeed = 5;
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;

    void Play();  // no-op while playing
    void Stop();
    bool isPlaying() const { return playing_; }
    // Playing, emission on with a positive rate, and within its duration (or looping).
    bool isEmitting() const;
    // Seconds since Play (wrapping over the duration while looping).
    float time() const { return time_; }

    template <class F>
    static void Reflect(F& f) {
        f("emissionEnabled", &ParticleSystem::emissionEnabled);
        f("rateOverTime", &ParticleSystem::rateOverTime);
        f("startColor", &ParticleSystem::startColor);
        f("startLifetime", &ParticleSystem::startLifetime);
        f("startSize", &ParticleSystem::startSize);
        f("startSpeed", &ParticleSystem::startSpeed);
        f("duration", &ParticleSystem::duration);
        f("loop", &ParticleSystem::loop);
        f("playOnAwake", &ParticleSystem::playOnAwake);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace engine
