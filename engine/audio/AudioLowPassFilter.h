#pragma once
#include "engine/core/Component.h"

namespace engine {

// Muffles what its object hears or emits above the cut-off frequency while enabled
// (on a listener's object: everything; on a source's: that source). The headless
// backend keeps the setting without filtering anything.
class AudioLowPassFilter : public Component {
public:
    float cutoffFrequency() const { return cutoffFrequency_; }
    void SetCutoffFrequency(float hz);  // 10..22000 Hz


    template <class F>
    static void Reflect(F& f) {
        f("cutoffFrequency", &AudioLowPassFilter::cutoffFrequency_);
    }

protected:
    void Awake() override;

private:
    float cutoffFrequency_ = 5000.0f;
};

}  // namespace engine
