/*
 * Records each jet's strength, zeroes it, then scales it back up by the fader's value. Collect
 * must precede Apply, which has no jets to drive otherwise.
 */
#include "game/effects/WaterJetRamp.h"

#include "game/effects/WaterSource.h"

void WaterJetRamp::Collect(engine::GameObject& root) {
    WaterSource::Collect(root, effects, startIntensities);
    for (auto& s : effects)
        if (s) s->intensity = 0.0f;
}

bool WaterJetRamp::Play(float seconds) {
    if (playTriggered) return false;
    playTriggered = true;
    effectFader = Utility::Fader(seconds);
    effectFader.StartFadeUp(1);
    return true;
}

void WaterJetRamp::Apply() {
    float share = effectFader.GetValue();
    // Both lists share one index; jets destroyed since are skipped.
    for (std::size_t i = 0; i < effects.size() && i < startIntensities.size(); ++i)
        if (effects[i]) effects[i]->intensity = startIntensities[i] * share;
}
