#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/scenario/SchemaEnumerations.h"

// Which parts of the aircraft a generated mission breaks off. Set before the post-impact
// animation starts, never cleared within a scene.
class DamageManager : public engine::Component {
public:
    static engine::Handle<DamageManager> instance;

    // Head, tail and wings break off; a damaged engine changes nothing here.
    void SetDamage(Schemas::BrimlowAircraftComponentType part);
    bool HaveDamages() const { return head || tail || leftWing || rightWing; }

    bool head = false;
    bool tail = false;
    bool leftWing = false;
    bool rightWing = false;

protected:
    void Awake() override { instance = this; }
};
