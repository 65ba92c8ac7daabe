#pragma once

// What the hazard and effect components read of the running scenario manager. Both
// answer false while the scene has none (tools, tests, the menu).
struct EffectsScenario {
    // The evacuation happens on water (ditching, river or sea): the water effects act.
    static bool EvacuationIsOnWater();
    // The scripted level runs with softened effects.
    static bool IsNonFearful();
};
