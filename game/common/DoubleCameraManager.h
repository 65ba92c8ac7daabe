#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

// A two-camera viewer: the main view fills the screen and the other sits in the top
// right ninth; a release of the primary pointer there swaps them. The door camera turns
// with the "Horizontal" axis, the top camera moves with "Vertical" between z -10 and 10.
class DoubleCameraManager : public engine::Component {
public:
    engine::Handle<engine::Camera> frontDoorCamera, topCamera, currentMainCamera, currentSecondaryCamera;
    float rotationSensitivity = 30.0f;
    float positionSensitivity = 10.0f;

    template <class F>
    static void Reflect(F& f) {
        f("rotationSensitivity", &DoubleCameraManager::rotationSensitivity)(
            "positionSensitivity", &DoubleCameraManager::positionSensitivity);
    }

protected:
    void Start() override;
    void Update() override;

private:
    void Layout();
};
