/*
 * Drives the flame, sparks, cloud, light and sound of a fire from one strength, intensity times
 * slowActivation. Awake finds the parts and sets the first state, SetActive switches them, and
 * Update writes the strength to the parts and then advances the fade-in. The trigger callbacks
 * also go through SetActive.
 */
#include "game/effects/Fire.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/common/Utility.h"
#include "game/effects/EffectParts.h"
#include "game/effects/ThreatsManager.h"

using engine::Mathf;
using engine::ParticleSystem;

CABINDRILL_COMPONENT(Fire);

void Fire::Awake() {
    EffectParts parts(gameObject(), "Fire");
    audio = parts.Own<engine::AudioSource>("a sound source");
    flame = parts.Descendant<ParticleSystem>("Flame");
    sparks = parts.Descendant<ParticleSystem>("Sparks");
    fireCloud = parts.Descendant<ParticleSystem>("FireCloud");
    pointLight = parts.Descendant<engine::Light>("Light");
    if (pointLight) startLightIntensity = pointLight->intensity;

    // Neighbouring fires must not crackle in step.
    if (audio) {
        audio->SetPitch(engine::Random::Range(0.8f, 1.2f));
        if (audio->clip()) audio->SetTime(engine::Random::Range(0.0f, audio->clip()->length()));
    }
    ThreatsManager::AddFire(this);
    if (flame) baseMainColor = flame->startColor;

    // Built switched on: a fire that is not burning at start goes fully off here.
    SetActive(activeAtStart);
    // activated starts out true, so for a fire that burns from the start the call above returns at
    // once and sound and light have to be started here.
    if (activeAtStart) {
        if (audio) {
            audio->SetVolume(0);
            audio->Play();
        }
        if (pointLight) pointLight->SetEnabled(true);
    }
}

void Fire::SetActive(bool active) {
    if (active == activated) return;
    // When a fire is lit again slowActivation is 0, so this sets the strength to zero before
    // emission and sound start.
    ApplyProperties();
    for (auto* ps : {flame.get(), sparks.get(), fireCloud.get()})
        if (ps) ps->emissionEnabled = active;
    if (pointLight) pointLight->SetEnabled(active);
    if (active) {
        if (audio) audio->Play();
    } else {
        if (audio) audio->Stop();
        slowActivation = 0.0f;
    }
    activated = active;
}

void Fire::Update() {
    intensity = Mathf::Clamp01(intensity);
    ApplyProperties();
    // With timeToFull 2, a frame of 0.02 s adds 0.01. A timeToFull of 0 or less jumps straight to
    // 1. The last step may end slightly above 1, so test for 1 or more.
    if (activated && slowActivation < 1.0f)
        slowActivation = timeToFull > 0.0f ? slowActivation + engine::Time::deltaTime() / timeToFull : 1.0f;
}

void Fire::ApplyProperties() {
    float used = GetUsedIntensity();
    baseMainColor.a = used;
    for (auto* ps : {flame.get(), sparks.get(), fireCloud.get()})
        if (ps) ps->startColor = baseMainColor;
    if (pointLight) pointLight->intensity = startLightIntensity * used;
    if (audio) audio->SetVolume(used);
}
