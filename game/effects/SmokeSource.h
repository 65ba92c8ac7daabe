#pragma once
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/scenario/AircraftTrackTypes.h"

// A smoke of the scenario: an invisible box that the scenario manager places, sizes and
// thickens from the smoke track; the cabin smokes it touches show its density.
class SmokeSource : public engine::Component {
public:
    std::deque<Schemas::Ptr<Schemas::SmokeEventType>> smokeEventQueue;
    Schemas::Ptr<Schemas::SmokeEventType> currentSmokeEvent;
    float density = 0.0f;  // 0..1
    engine::Vector3 size{1, 1, 1};

    template <class F>
    static void Reflect(F& f) {
        f("density", &SmokeSource::density)("size", &SmokeSource::size);
    }

protected:
    void Update() override;
};
