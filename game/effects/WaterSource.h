#pragma once
#include <deque>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/scenario/AircraftTrackTypes.h"
#include "game/scenario/SchemaEnumerations.h"

namespace engine {
class AudioSource;
class ParticleSystem;
}  // namespace engine

// One water emitter (particles and a looping sound) whose strength is `intensity`; the
// scenario manager drives the ones it makes from the water tracks, the water effects
// those placed below them.
class WaterSource : public engine::Component {
public:
    std::deque<Schemas::Ptr<Schemas::WaterEventType>> waterEventQueue;
    Schemas::Ptr<Schemas::WaterEventType> currentWaterEvent;
    Schemas::WaterKindType kind = Schemas::WaterKindType::Point;
    engine::AudioClipRef clip;
    float baseVolume = 1.0f;
    float intensity = 0.0f;  // 0..1, 0 = off
    float length = 0.0f;     // metres, of a flowing jet
    engine::Handle<engine::AudioSource> myAudioSource;
    engine::Handle<engine::ParticleSystem> particles;

    static const engine::Color opaque;
    static const engine::Color transparent;

    // The water sources of an object and its active descendants, with their strengths
    // as found (the full strength of an effect's jets).
    static void Collect(engine::GameObject& root, std::vector<engine::Handle<WaterSource>>& sources,
                        std::vector<float>& intensities);

    template <class F>
    static void Reflect(F& f) {
        f("kind", &WaterSource::kind)("clip", &WaterSource::clip)("baseVolume", &WaterSource::baseVolume)(
            "intensity", &WaterSource::intensity)("length", &WaterSource::length);
    }

protected:
    void Awake() override;
    void Update() override;
};
