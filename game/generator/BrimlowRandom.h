#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/scenario/BrimlowScenarioType.h"

// The random mission generator of level 7: its creation draws one mission (place, broken
// and burning parts, danger, water, the player's seat, occupancy, luggage and injured
// crew) and keeps it for the life of the object. Random numbers come from BrimlowDraws.
class BrimlowRandom : public engine::Component {
public:
    struct PlaceRow {
        Schemas::PlaceType place;
        float damageThreshold;
        float fireThreshold;
    };
    static constexpr std::array<PlaceRow, 4> kPlaces{{
        {Schemas::PlaceType::AirportOverrunArea, 0.3f, 0.3f},
        {Schemas::PlaceType::AirportRunway, 0.2f, 0.4f},
        {Schemas::PlaceType::River, 0.2f, 0.1f},
        {Schemas::PlaceType::WildField, 0.4f, 0.4f},
    }};
    static constexpr const char* kTemplate = "Prefabs/BrimlowRandom";

    static engine::Handle<BrimlowRandom> instance;
    // Outlive every generator: consecutive missions never share a place and alternate
    // the player's side.
    static int lastPlace;
    static bool shouldPutOnLeftSide;

    // The draw on its own, for the generator's creation and for tests.
    static Schemas::Ptr<Schemas::BrimlowScenarioType> Draw();

    Schemas::Ptr<Schemas::BrimlowScenarioType> currentBrimlowScenario;

protected:
    void Awake() override;
};
