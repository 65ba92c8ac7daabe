/*
 * Follows one finger per control and turns it into two axis values. Enabling registers the control
 * with the world's InputSystem, whose Update then calls Process with the frame's touches.
 */
#include "engine/input/TouchControl.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace engine {

bool TouchControl::Contains(Vector2 p) const {
    // The right and top edges are excluded, so adjoining rectangles never both contain a point.
    return p.x >= position_.x && p.y >= position_.y && p.x < position_.x + size_.x && p.y < position_.y + size_.y;
}

void TouchControl::OnEnable() { world().Service<InputSystem>().Register(*this); }

void TouchControl::OnDisable() {
    fingerId_ = -1;
    value_ = {};
    // FindService may return null, in which case there is nothing to unregister from.
    if (auto* input = world().FindService<InputSystem>()) input->Unregister(*this);
}

void TouchControl::Process(const std::vector<Touch>& touches, std::set<int>& claimed, InputSystem& input) {
    const Touch* held = nullptr;
    bool justPressed = false;
    for (const Touch& t : touches)
        if (fingerId_ >= 0 && t.fingerId == fingerId_) held = &t;
    // An ending finger frees the control at once, so another touch beginning in this same frame
    // can be taken below.
    if (held && (held->phase == TouchPhase::Ended || held->phase == TouchPhase::Canceled)) held = nullptr;
    if (!held) {
        fingerId_ = -1;
        for (const Touch& t : touches)
            if (t.phase == TouchPhase::Began && !claimed.contains(t.fingerId) && Contains(t.position)) {
                held = &t;
                justPressed = true;
                break;
            }
    }
    if (held) {
        fingerId_ = held->fingerId;
        claimed.insert(fingerId_);
        value_ = ValueFor(*held, justPressed);
    } else {
        value_ = {};
    }
    input.FeedAxis(horizontalAxis_, value_.x);
    input.FeedAxis(verticalAxis_, value_.y);
}

}  // namespace engine
