#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A light (or any object) that wanders by noise inside a box of `force` metres on the
// positive side of where it was created.
class LightFlickering : public engine::Component {
public:
    float startTime = 0.0f;  // a whole number 0..999, so that neighbours wander apart
    engine::Vector3 startPosition;
    float force = 1.0f;
    float speed = 1.0f;

    template <class F>
    static void Reflect(F& f) {
        f("force", &LightFlickering::force)("speed", &LightFlickering::speed);
    }

protected:
    void Awake() override;
    void Update() override;
};
