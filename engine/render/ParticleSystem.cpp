/*
 * Keeps the emitter's clock: Play starts it at zero, Update advances it, and isEmitting is worked
 * out from it on demand.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

CABINDRILL_COMPONENT(ParticleSystem);

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(); }

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
    time_ = 0;
}

bool ParticleSystem::isEmitting() const {
    return playing_ && emissionEnabled && rateOverTime > 0 && (loop || time_ < duration);
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += float(world().time().deltaTime);
    if (loop) {
        // Keeps the remainder, so with a duration of 5 a time of 5.2 goes on from 0.2; fmod by
        // zero would give NaN.
        if (duration > 0 && time_ >= duration) time_ = std::fmod(time_, duration);
    } else if (time_ >= duration + startLifetime) {
        // With the default settings but no looping, emission ends at 5 s and playing at 10 s.
        Stop();
    }
}

}  // namespace engine
