#pragma once
#include <vector>

#include "engine/render/Rect.h"

namespace engine {

class GameObject;
namespace ui {
class ScrollRect;
}  // namespace ui

// Where the desktop draws what the widget tree leaves to it, in screen pixels (y up).

// The screen area that the scroll views above an object let it show; the whole screen
// when there are none.
Rect VisibleArea(const GameObject& go, int screenWidth, int screenHeight);

// How far a scroll view's content reaches beyond its viewport, in screen pixels.
float ScrollOverflow(const ui::ScrollRect& scroll);

}  // namespace engine
