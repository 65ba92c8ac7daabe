#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

// A value in [minValue, maxValue], rounded to whole numbers when asked. A press sets it
// from where the pointer lies along the slider (left = min, right = max).
class Slider : public Selectable {
public:
    UiEvent<float> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    float value() const { return value_; }
    // 0..1 between min and max.
    float normalizedValue() const;

    // Changing the range or the rounding brings the value into it (and tells the
    // listeners when that changes it).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool on);
    // Clamps and rounds; runs onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    void SetNormalizedValue(float t);

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
        f("minValue", &Slider::min_);
        f("maxValue", &Slider::max_);
        f("wholeNumbers", &Slider::whole_);
        f("value", &Slider::value_);
    }

protected:
    void Awake() override { value_ = Constrain(value_); }
    void Pressed(const PointerEvent& e) override;

private:
    float Constrain(float v) const;
    bool Set(float v);  // true when it changed

    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
    float value_ = 0;
};

}  // namespace engine::ui
