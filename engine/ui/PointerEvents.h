#pragma once
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

// A pointer (mouse button or touch) on the interface, in screen pixels, origin bottom-left.
struct PointerEvent {
    int pointerId = 0;
    Vector2 position;
    Vector2 pressPosition;          // where it went down
    GameObject* target = nullptr;   // the topmost widget under it (null over nothing)
};

// Components on a widget (or on one of its parents: an event goes to the nearest one up
// the hierarchy from the widget hit) that take pointer events.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
};
// Down and up on the same handler.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& e) = 0;
};

// A component on a widget or its parents that can turn hits down: when any says no, the
// widget is passed over and the hit goes to what lies behind it.
class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPosition) const = 0;
};

}  // namespace engine::ui
