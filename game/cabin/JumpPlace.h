#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// Where a person stands to jump off an exit: on the exit's door object, or for an
// overwing exit on an object of its own ("LeftOverwingJumpPlace").
class JumpPlace : public engine::Component {
public:
    bool free = true;
    bool isOnWings = false;
    engine::Handle<engine::GameObject> jumpPlaceGameObject;  // scene

    template <class F>
    static void Reflect(F& f) {
        f("jumpPlaceGameObject", &JumpPlace::jumpPlaceGameObject);
    }

protected:
    void Start() override;
};
