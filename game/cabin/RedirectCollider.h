#pragma once
#include "engine/core/Component.h"

// A zone that tells whether the player's passenger stands in it now.
class RedirectCollider : public engine::Component {
public:
    bool userIsIn = false;

protected:
    void Start() override { userIsIn = false; }
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
