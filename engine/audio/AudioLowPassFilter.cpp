/*
 * Keeps one cut-off frequency within 10..22000 Hz, putting a value loaded straight into the field
 * through the setter on Awake.
 */
#include "engine/audio/AudioLowPassFilter.h"

#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

CABINDRILL_COMPONENT(AudioLowPassFilter);

void AudioLowPassFilter::Awake() { SetCutoffFrequency(cutoffFrequency_); }

void AudioLowPassFilter::SetCutoffFrequency(float hz) { cutoffFrequency_ = Mathf::Clamp(hz, 10.0f, 22000.0f); }

}  // namespace engine
