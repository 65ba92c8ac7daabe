/*
 * Turns the object from keyboard or stick input without scaling by frame time: an axis value of
 * 0.5 at sensitivity 15 gives 7.5 degrees in that frame.
 */
#include "game/common/KeyLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

CABINDRILL_COMPONENT(KeyLook);

void KeyLook::Start() {
    if (auto* body = gameObject().GetComponent<engine::Rigidbody>()) body->freezeRotation = true;
}

void KeyLook::Update() {
    transform().Rotate(engine::Vector3::up(), engine::Input::GetAxis("Horizontal") * sensitivityX);
}
