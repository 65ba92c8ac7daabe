/*
 * Turns one intensity value into particle emission, particle opacity and sound volume. Awake
 * prepares the emitter and the sound in a silent, switched-off state; Update then follows whatever
 * intensity others have written. Collect serves effects that drive several sources at once and
 * need their original strengths.
 */
#include "game/effects/WaterSource.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/EffectParts.h"

using engine::Color;
using engine::Mathf;
using engine::Random;

CABINDRILL_COMPONENT(WaterSource);

const Color WaterSource::opaque{1, 1, 1, 1};
const Color WaterSource::transparent{1, 1, 1, 0};

void WaterSource::Awake() {
    EffectParts parts(gameObject(), "WaterSource");
    // Sound is optional: without a clip no sound source is looked up, and Update skips the audio
    // part.
    if (clip) {
        myAudioSource = parts.Own<engine::AudioSource>("sound source for its clip");
        if (myAudioSource) {
            myAudioSource->SetVolume(0);
            myAudioSource->SetClip(clip);
            // A random position and pitch keep sources that share a clip from sounding in step.
            myAudioSource->SetTime(Random::Range(0.0f, clip->length()));
            myAudioSource->SetPitch(Random::Range(0.8f, 1.2f));
            myAudioSource->SetLoop(true);
            myAudioSource->SetPriority(64);
        }
    }
    particles = parts.Own<engine::ParticleSystem>("particle emitter");
    if (!particles) return;
    particles->emissionEnabled = false;
    // Taken from the template as cloned: later changes of the length keep this lifetime.
    if (kind == Schemas::WaterKindType::Flow) particles->startLifetime = length * 2.5f;
    particles->startColor = transparent;
}

void WaterSource::Update() {
    // Written back to the field, so readers also see the limited value.
    intensity = Mathf::Clamp01(intensity);
    bool on = intensity > 0.0f;
    if (particles) {
        particles->emissionEnabled = on;
        if (on) particles->startColor = Color::Lerp(transparent, opaque, intensity);
    }
    if (!myAudioSource) return;
    if (on) {
        myAudioSource->SetVolume(baseVolume * intensity);
        // Started only when silent, so the loop is not restarted every frame while the volume
        // follows the intensity.
        if (!myAudioSource->isPlaying()) myAudioSource->Play();
    } else {
        myAudioSource->SetVolume(0);
        if (myAudioSource->isPlaying()) myAudioSource->Stop();
    }
}

void WaterSource::Collect(engine::GameObject& root, std::vector<engine::Handle<WaterSource>>& sources,
                          std::vector<float>& intensities) {
    // Both lists are cleared and filled together, so that an index means the same source in each.
    sources.clear();
    intensities.clear();
    for (WaterSource* s : root.GetComponentsInChildren<WaterSource>()) {
        sources.emplace_back(s);
        // Callers that switch the jets off must do so after this, or the full strengths would be
        // read as 0.
        intensities.push_back(s->intensity);
    }
}
