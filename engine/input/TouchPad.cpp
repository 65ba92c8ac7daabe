/*
 * Scales a finger's movement into an axis pair, giving zero on the press frame.
 */
#include "engine/input/TouchPad.h"

#include "engine/core/Registry.h"

namespace engine {

CABINDRILL_COMPONENT(TouchPad);

Vector2 TouchPad::ValueFor(const Touch& touch, bool justPressed) const {
    return justPressed ? Vector2{} : touch.deltaPosition * sensitivity_;
}

}  // namespace engine
