#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/common/Fader.h"

class WaterSource;

// The drowning of the player: the water plane "Water" rises around the player over 8 s
// and the jets below this object spray. The death sequences by water place the object in
// front of the player, set upValue and play it; Reset undoes it.
class DrownEffect : public engine::Component {
public:
    static engine::Handle<DrownEffect> instance;

    // Without a water plane in the scene it logs a warning and does nothing.
    void Play();
    void Reset();

    engine::Handle<engine::GameObject> waterLink;
    engine::Vector3 startLocalPosition;
    float upValue = 2.0f;
    bool activated = false;
    Utility::Fader waterLevel{3.0f};
    std::vector<engine::Handle<WaterSource>> waterSources;
    float attA = 1.0f;  // strength of the jets
    float attB = 1.0f;  // share of the rise

    template <class F>
    static void Reflect(F& f) {
        f("upValue", &DrownEffect::upValue);
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};
