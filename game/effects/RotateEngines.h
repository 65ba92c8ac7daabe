#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A spinning engine fan: turns about the world's up axis at `speed` degrees a second of
// game time from its rotation when the scene starts.
class RotateEngines : public engine::Component {
public:
    float speed = 1.0f;
    engine::Quaternion startRotation;

    template <class F>
    static void Reflect(F& f) {
        f("speed", &RotateEngines::speed);
    }

protected:
    void Start() override;
    void Update() override;
};
