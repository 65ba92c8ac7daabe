/*
 * Forwards static input queries to the current world's InputSystem, and the size queries to
 * Screen. It keeps no state of its own, so the answers are whatever those two hold at the moment
 * of the call.
 */
#include "engine/input/Input.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
// Looked up anew on each call, so a change of current world takes effect at once; a stored
// reference would stay with the old one.
InputSystem& System() { return World::Current().Service<InputSystem>(); }
}  // namespace

float Input::GetAxis(std::string_view name) { return System().GetAxis(name); }
bool Input::GetButton(std::string_view name) { return System().GetButton(name); }
bool Input::GetButtonDown(std::string_view name) { return System().GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return System().GetButtonUp(name); }
bool Input::GetKey(KeyCode key) { return System().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return System().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return System().GetKeyUp(key); }
bool Input::GetMouseButton(int button) { return System().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int button) { return System().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return System().GetMouseButtonUp(button); }
Vector2 Input::mousePosition() { return System().mousePosition(); }
int Input::touchCount() { return int(System().touches().size()); }
// Refers to the input system's own list; GetTouch hands out a copy instead.
const std::vector<Touch>& Input::touches() { return System().touches(); }
int Input::screenWidth() { return Screen::Current().width; }
int Input::screenHeight() { return Screen::Current().height; }
void Input::RecenterHeadTracking() { System().RecenterHeadTracking(); }

Touch Input::GetTouch(int index) {
    const auto& all = System().touches();
    // With two touches, -1 and 2 both end here.
    if (index < 0 || index >= int(all.size())) return Touch{};
    return all[std::size_t(index)];
}

}  // namespace engine
