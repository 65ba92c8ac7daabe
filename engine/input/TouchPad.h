#pragma once
#include "engine/input/TouchControl.h"

namespace engine {

// The look area: the held finger's movement this frame, in pixels x sensitivity,
// feeds two axes ("HorizontalR", "VerticalR", by default); a still finger feeds 0.
class TouchPad : public TouchControl {
public:
    TouchPad() : TouchControl("HorizontalR", "VerticalR") {}

    float sensitivity() const { return sensitivity_; }  // axis units per pixel
    void SetSensitivity(float perPixel) { sensitivity_ = perPixel; }


    template <class F>
    static void Reflect(F& f) {
        TouchControl::Reflect(f);
        f("sensitivity", &TouchPad::sensitivity_);
    }

protected:
    Vector2 ValueFor(const Touch& touch, bool justPressed) const override;

private:
    float sensitivity_ = 0.05f;
};

}  // namespace engine
