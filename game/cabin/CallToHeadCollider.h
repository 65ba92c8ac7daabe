#pragma once
#include "engine/core/Component.h"

// A zone that latches once the player's passenger has entered it; nothing clears it.
class CallToHeadCollider : public engine::Component {
public:
    bool wasTriggeredByUser = false;

protected:
    void Start() override { wasTriggeredByUser = false; }
    void OnTriggerEnter(engine::Collider& other) override;
};
