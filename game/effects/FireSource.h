#pragma once
#include <deque>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/scenario/AircraftTrackTypes.h"

// A fire of the scenario: an invisible box (its trigger collider) that the scenario
// manager places and sizes from the fire track; it lights the cabin fires it touches.
class FireSource : public engine::Component {
public:
    std::deque<Schemas::Ptr<Schemas::FireEventType>> fireEventQueue;
    Schemas::Ptr<Schemas::FireEventType> currentFireEvent;
    engine::Vector3 size{1, 1, 1};

    template <class F>
    static void Reflect(F& f) {
        f("size", &FireSource::size);
    }

protected:
    void Update() override;
};
