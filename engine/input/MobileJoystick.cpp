/*
 * Converts the held finger's position into a stick deflection for TouchControl to feed.
 */
#include "engine/input/MobileJoystick.h"

#include <algorithm>

#include "engine/core/Registry.h"

namespace engine {

CABINDRILL_COMPONENT(MobileJoystick);

Vector2 MobileJoystick::ValueFor(const Touch& touch, bool) const {
    float range = movementRange_ > 0 ? movementRange_ : std::min(size().x, size().y) * 0.5f;
    if (range <= 0) return {};
    Vector2 offset = (touch.position - centre()) / range;
    // Each axis is clamped separately, so a diagonal can reach (1, 1). With range 100, an offset
    // of (50, 150) gives (0.5, 1).
    return {Mathf::Clamp(offset.x, -1.0f, 1.0f), Mathf::Clamp(offset.y, -1.0f, 1.0f)};
}

}  // namespace engine
