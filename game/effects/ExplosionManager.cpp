/*
 * Runs an engine explosion through to the landing. Start builds four sound sources and finds the
 * light and the particle systems. Play sets activated, which lets Update advance a timer that
 * drives fire volume, smoke opacity and shake, while the light flickers. Stop clears the flag and
 * hands over to the Landing coroutine, which shuts the effects down in timed steps. Reset sets the
 * flag again after an explosion and keeps the timer.
 */
#include "game/effects/ExplosionManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/EffectParts.h"
#include "game/effects/EffectsScenario.h"
#include "game/effects/ShakeCamera.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::Mathf;

CABINDRILL_COMPONENT(ExplosionManager);

engine::Handle<ExplosionManager> ExplosionManager::instance;

namespace {
constexpr float kExplosionShakeSeconds = 3.0f;
constexpr float kRampPerSecond = 0.05f;  // full fire and smoke 20 s after the explosion
constexpr float kSoftShake = 0.05f;

AudioSource* AddSource(engine::GameObject& go, engine::AudioClipRef clip, float minDistance, bool loop, float volume) {
    auto* s = go.AddComponent<AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetSpatialBlend(1);
    s->SetClip(std::move(clip));
    // A minDistance of 0 means that the source keeps its own default, as the engine sound does.
    if (minDistance > 0) s->SetMinDistance(minDistance);
    s->SetLoop(loop);
    s->SetVolume(volume);
    return s;
}

void SetEmission(engine::ParticleSystem* emitter, bool on) {
    if (emitter) emitter->emissionEnabled = on;
}

void SetShake(float value) {
    if (ShakeCamera::instance) ShakeCamera::instance->SetIntensity(value);
}
}  // namespace

void ExplosionManager::Start() {
    fearful = !EffectsScenario::IsNonFearful();
    explosionClip = AudioClip::Load("Sounds/Plane/EngineExplosion");
    fireClip = AudioClip::Load("Sounds/Plane/EngineFire");
    landingClip = AudioClip::Load(fearful ? "Sounds/Plane/AircraftCrashLanding" : "Sounds/Plane/AircraftLanding");
    engineClip = AudioClip::Load("Sounds/Plane/Plane_Cruise");
    engineShutDown = AudioClip::Load("Sounds/Plane/EngineShutDown");

    explosionSource = AddSource(gameObject(), explosionClip, 20, false, 1);
    fireSource = AddSource(gameObject(), fireClip, 5, true, 0);
    landingSource = AddSource(gameObject(), landingClip, 20, false, 1);
    engineSource = AddSource(gameObject(), engineClip, 0, true, 0.8f);
    engineSource->Play();

    // The scene keeps these objects inactive until the explosion shows them.
    EffectParts parts(gameObject(), "ExplosionManager");
    lightSource = parts.Descendant<engine::Light>("FireLight");
    if (lightSource) lightSource->intensity = 0;
    explosion = parts.Descendant<engine::ParticleSystem>("Explosion");
    fire = parts.Descendant<engine::ParticleSystem>("Fire");
    smoke = parts.Descendant<engine::ParticleSystem>("Smoke");
}

void ExplosionManager::SetLightShown(bool shown) {
    if (lightSource) lightSource->gameObject().SetActive(shown);
}

void ExplosionManager::Play() {
    if (activated) return;
    // Both flags are set in the softened mode too, so that Stop and Reset work there although only
    // a shutdown sound is heard.
    activated = explosionTriggered = true;
    if (!fearful) {
        if (explosionSource) {
            explosionSource->SetClip(engineShutDown);
            explosionSource->Play();
        }
        return;
    }
    if (explosionSource) explosionSource->Play();
    if (fireSource) fireSource->Play();  // still silent: the update ramps it up
    for (auto* e : {explosion.get(), fire.get(), smoke.get()})
        if (e) e->gameObject().SetActive(true);
    // A flash about twice as bright as the flicker can get: the next Update replaces it with noise
    // of roughly 0 to 4.
    if (lightSource) lightSource->intensity = 8;
    SetLightShown(true);
}

void ExplosionManager::Update() {
    if (!activated) return;
    timer += engine::Time::deltaTime();
    // At 5 s this gives 0.25 and from 20 s on it stays at 1.
    float r = Mathf::Clamp01(timer * kRampPerSecond);
    // Also in the softened mode, on sources and objects that neither play nor show.
    if (fireSource) fireSource->SetVolume(r);
    if (lightSource) lightSource->intensity = Mathf::PerlinNoise(engine::Time::time() * 15.0f, 0) * 4.0f;
    if (smoke) smoke->startColor = {1, 1, 1, r};
    // After 3 s the shake is no longer written here. In the softened mode a curve value of 0.8
    // becomes 0.04.
    if (timer < kExplosionShakeSeconds) {
        float shake = shakeCameraCurve.Evaluate(timer);
        SetShake(fearful ? shake : shake * kSoftShake);
    }
}

void ExplosionManager::Stop() {
    if (!activated) return;
    // Cleared before the coroutine starts, so that Update cannot overwrite the light and the shake
    // that Landing sets, and a second Stop does nothing.
    activated = false;
    StartCoroutine(Landing());
}

engine::Routine ExplosionManager::Landing() {
    if (landingSource) {
        if (landingSource->isPlaying()) landingSource->Stop();
        if (!fearful) landingSource->SetVolume(0.5f);
        landingSource->Play();
    }
    // The burning engine stays audible and visible under the landing sound for these 6.5 s. Then
    // the shake jumps up as everything else goes quiet, and it is held for one more second before
    // ToZero.
    co_await engine::WaitForSeconds(6.5f);
    SetShake(fearful ? 1.0f : kSoftShake);
    for (auto* s : {explosionSource.get(), fireSource.get(), engineSource.get()})
        if (s) s->Stop();
    // The emitters lose only their emission and their objects stay active, so Reset can bring fire
    // and smoke back by emission alone.
    for (auto* e : {explosion.get(), fire.get(), smoke.get()}) SetEmission(e, false);
    SetLightShown(false);
    co_await engine::WaitForSeconds(1.0f);
    if (ShakeCamera::instance) ShakeCamera::instance->ToZero(4.0f);
}

void ExplosionManager::Reset() {
    if (engineSource) engineSource->Play();
    if (!explosionTriggered) return;
    // Only the lasting parts return; the sound and the emitter of the blast itself are left as
    // they are.
    if (fearful) {
        if (fireSource) fireSource->Play();
        SetEmission(fire.get(), true);
        SetEmission(smoke.get(), true);
        SetLightShown(true);
    }
    // The timer runs on: fire, smoke and light come back at their end values and the
    // explosion's shake does not return.
    activated = true;
}
