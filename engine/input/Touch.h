#pragma once
#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// A finger on the screen during one frame. Positions are in pixels from the
// bottom-left corner of the screen, y up. A touch is listed once more in the frame it
// ends (Ended or Canceled) and is gone from the next.
struct Touch {
    int fingerId = -1;
    Vector2 position;
    Vector2 deltaPosition;  // movement since the previous frame; zero when it began
    TouchPhase phase = TouchPhase::Canceled;
};

}  // namespace engine
