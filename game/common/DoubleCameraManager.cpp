/*
 * Shows two cameras at once and lets the user exchange their roles. Start finds both by object
 * name and Layout gives each role its screen area. Update moves the cameras and, on a click in the
 * inset, swaps the two role handles and calls Layout again. The axes stay tied to the particular
 * camera, not to its role, so a swap doesn't change what they control.
 */
#include "game/common/DoubleCameraManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

using engine::Input;
using engine::Time;

CABINDRILL_COMPONENT(DoubleCameraManager);

namespace {
constexpr float kInsetFrom = 2.0f / 3.0f;
constexpr float kTravel = 10.0f;

engine::Camera* CameraOf(const char* name) {
    engine::GameObject* go = engine::World::Current().Find(name);
    return go ? go->GetComponent<engine::Camera>() : nullptr;
}
}  // namespace

void DoubleCameraManager::Start() {
    frontDoorCamera = CameraOf("FrontDoorCamera");
    topCamera = CameraOf("TopCamera");
    currentMainCamera = topCamera;
    currentSecondaryCamera = frontDoorCamera;
    Layout();
}

void DoubleCameraManager::Layout() {
    if (currentMainCamera) {
        currentMainCamera->rect = {0, 0, 1, 1};
        currentMainCamera->depth = 0;
    }
    if (currentSecondaryCamera) {
        // The inset starts two thirds across and up and is one third wide and high; its greater
        // depth draws it over the full-screen view.
        currentSecondaryCamera->rect = {kInsetFrom, kInsetFrom, 1.0f / 3.0f, 1.0f / 3.0f};
        currentSecondaryCamera->depth = 1;
    }
}

void DoubleCameraManager::Update() {
    float dt = Time::deltaTime();
    if (frontDoorCamera)
        frontDoorCamera->transform().Rotate(engine::Vector3::up(), Input::GetAxis("Horizontal") * rotationSensitivity * dt);
    if (topCamera) {
        auto& t = topCamera->transform();
        float move = Input::GetAxis("Vertical") * positionSensitivity * dt;
        float z = t.position().z;
        // Each direction is blocked only at its own end, so a camera that has reached a limit can
        // still move back.
        if ((move > 0 && z < kTravel) || (move < 0 && z > -kTravel)) t.Translate(engine::Vector3::up() * move);
    }
    if (Input::GetMouseButtonUp(0)) {
        engine::Vector2 p = Input::mousePosition();
        // The test matches the inset's rectangle: on a 1920 by 1080 screen it covers about x from
        // 1280 and y from 720, measured from the bottom.
        if (p.x >= Input::screenWidth() * kInsetFrom && p.y >= Input::screenHeight() * kInsetFrom) {
            std::swap(currentMainCamera, currentSecondaryCamera);
            Layout();
        }
    }
}
