#pragma once
#include "engine/input/TouchControl.h"

namespace engine {

// The on-screen stick: the held finger's offset from the rectangle's centre, divided
// by the movement range and clamped, gives -1..1 on two axes ("Horizontal" right,
// "Vertical" up, by default). Released, it feeds 0.
class MobileJoystick : public TouchControl {
public:
    MobileJoystick() : TouchControl("Horizontal", "Vertical") {}

    // Pixels of finger travel for a full deflection; 0 means half the rectangle's
    // smaller side.
    float movementRange() const { return movementRange_; }
    void SetMovementRange(float pixels) { movementRange_ = pixels < 0 ? 0 : pixels; }


    template <class F>
    static void Reflect(F& f) {
        TouchControl::Reflect(f);
        f("movementRange", &MobileJoystick::movementRange_);
    }

protected:
    Vector2 ValueFor(const Touch& touch, bool justPressed) const override;

private:
    float movementRange_ = 0;
};

}  // namespace engine
