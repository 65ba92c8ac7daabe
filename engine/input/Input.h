#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

// The current world's input for this frame (see InputSystem for the rules).
struct Input {
    // "Horizontal", "Vertical", "HorizontalR", "VerticalR" (-1..1), "Mouse X",
    // "Mouse Y" (pointer movement); 0 for an axis nothing feeds.
    static float GetAxis(std::string_view name);
    // Virtual buttons such as "ToggleFPS", or "Action3" for the third action button.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);  // pressed this frame
    static bool GetButtonUp(std::string_view name);    // released this frame
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();  // pixels from the bottom-left corner
    static int touchCount();
    // The index-th touch of this frame; an out-of-range index gives a cancelled touch
    // with finger id -1.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // The render layer's Screen, the one record of the output's size.
    static int screenWidth();
    static int screenHeight();

    // Head tracking of head-mounted displays: nothing to recentre here.
    static void RecenterHeadTracking();
};

}  // namespace engine
