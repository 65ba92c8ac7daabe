/*
 * Keeps a value within its range: changes pass through Constrain, and listeners hear only of a
 * result that differs from the stored one.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Slider);

float Slider::Constrain(float v) const {
    // Accepts a reversed range, where min_ exceeds max_.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = Mathf::Clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

bool Slider::Set(float v) {
    v = Constrain(v);
    if (v == value_) return false;
    value_ = v;
    return true;
}

void Slider::SetValue(float v) {
    if (Set(v)) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { Set(v); }

void Slider::SetMinValue(float v) {
    min_ = v;
    SetValue(value_);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    SetValue(value_);
}

void Slider::SetWholeNumbers(bool on) {
    whole_ = on;
    SetValue(value_);
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(min_, max_, value_); }

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(t))); }

void Slider::Pressed(const PointerEvent& e) {
    Rect r = RectTransform::ScreenAreaOf(gameObject());
    // A slider without width ignores the press, as the division needs one. At 25 of 100 pixels, a
    // range of 0..10 gives 2.5, or 3 in whole numbers.
    if (r.width > 0) SetNormalizedValue((e.position.x - r.x) / r.width);
}

}  // namespace engine::ui
