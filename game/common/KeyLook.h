#pragma once
#include "engine/core/Component.h"

// Turns its object about its own vertical axis by the "Horizontal" axis, in degrees per
// frame; a rigid body on the object stops turning by itself.
class KeyLook : public engine::Component {
public:
    float sensitivityX = 15.0f;

    template <class F>
    static void Reflect(F& f) {
        f("sensitivityX", &KeyLook::sensitivityX);
    }

protected:
    void Start() override;
    void Update() override;
};
