#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/Touch.h"

namespace engine {

class InputSystem;

// An on-screen control that owns one finger and feeds two virtual axes: a rectangle
// of the screen in pixels (bottom-left corner and size, y up) that takes the first
// touch beginning inside it and follows that finger wherever it goes until it lifts.
// Switching the control off lets its finger go and feeds nothing. Independent of
// the widget tree: the interface only draws it.
class TouchControl : public Component {
public:
    Vector2 position() const { return position_; }
    Vector2 size() const { return size_; }
    void SetRect(Vector2 bottomLeft, Vector2 size) {
        position_ = bottomLeft;
        size_ = size;
    }
    bool Contains(Vector2 point) const;
    Vector2 centre() const { return position_ + size_ * 0.5f; }

    const std::string& horizontalAxis() const { return horizontalAxis_; }
    const std::string& verticalAxis() const { return verticalAxis_; }
    void SetAxes(std::string horizontal, std::string vertical) {
        horizontalAxis_ = std::move(horizontal);
        verticalAxis_ = std::move(vertical);
    }
    // What the control feeds this frame.
    Vector2 value() const { return value_; }
    bool isHeld() const { return fingerId_ >= 0; }
    int fingerId() const { return fingerId_; }

    template <class F>
    static void Reflect(F& f) {
        f("position", &TouchControl::position_)("size", &TouchControl::size_)(
            "horizontalAxis", &TouchControl::horizontalAxis_)("verticalAxis", &TouchControl::verticalAxis_);
    }

    // --- for the input system, once per frame in the Input phase: follow or take a
    // finger (not one in `claimed`, which other controls hold), then feed the axes.
    void Process(const std::vector<Touch>& touches, std::set<int>& claimed, InputSystem& input);

protected:
    TouchControl(std::string horizontalAxis, std::string verticalAxis)
        : horizontalAxis_(std::move(horizontalAxis)), verticalAxis_(std::move(verticalAxis)) {}

    // The value while the finger is held, from its touch of this frame.
    virtual Vector2 ValueFor(const Touch& touch, bool justPressed) const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    Vector2 position_;
    Vector2 size_{200, 200};
    std::string horizontalAxis_;
    std::string verticalAxis_;
    int fingerId_ = -1;
    Vector2 value_;
};

}  // namespace engine
