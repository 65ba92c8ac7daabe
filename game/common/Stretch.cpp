/*
 * Adjusts a pair of eye cameras live from the keyboard. The same component runs on both eyes, and
 * Update takes a sign from the object's name so that one key moves them in mirrored directions.
 */
#include "game/common/Stretch.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using engine::Input;
using engine::KeyCode;
using engine::Vector3;

CABINDRILL_COMPONENT(Stretch);

namespace {
constexpr float kMetresPerSecond = 0.1f;
constexpr float kDegreesPerSecond = 0.05f;
}  // namespace

void Stretch::Start() {
    auto& screen = engine::Screen::Current();
    // The casts come before the division; whole numbers would turn 1920 / 1080 into 1. The height
    // check avoids dividing by zero.
    if (auto* camera = gameObject().GetComponent<engine::Camera>(); camera && screen.height > 0)
        camera->SetAspect(float(screen.width) / float(screen.height));
}

void Stretch::Update() {
    const std::string& name = gameObject().name();
    // An object with another name gets 0 and ignores the keys.
    float side = name == "LeftEye" ? 1.0f : name == "RightEye" ? -1.0f : 0.0f;
    if (side == 0.0f) return;
    float dt = engine::Time::deltaTime();
    auto& t = transform();
    // T: the left eye right and the right eye left; Y the opposite. G and H turn them.
    if (Input::GetKey(KeyCode::T)) t.Translate(Vector3::right() * (side * kMetresPerSecond * dt));
    else if (Input::GetKey(KeyCode::Y)) t.Translate(Vector3::right() * (-side * kMetresPerSecond * dt));
    else if (Input::GetKey(KeyCode::G)) t.Rotate(Vector3::up(), side * kDegreesPerSecond * dt);
    else if (Input::GetKey(KeyCode::H)) t.Rotate(Vector3::up(), -side * kDegreesPerSecond * dt);
}
