/*
 * Derives each frame's rotation from total game time and the stored start rotation, so rounding
 * never builds up; speed 90 gives -180 degrees after two seconds.
 */
#include "game/effects/RotateEngines.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

CABINDRILL_COMPONENT(RotateEngines);

void RotateEngines::Start() { startRotation = transform().localRotation(); }

void RotateEngines::Update() {
    float angle = -(engine::Time::time() * speed);
    transform().SetLocalRotation(engine::Quaternion::AngleAxis(angle, engine::Vector3::up()) * startRotation);
}
