/*
 * Keeps a chosen index within the option list, mirrors its text in the caption and lays out the
 * rows of the open list. Changes to options or value end in RefreshShownValue, which keeps the
 * caption in step.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Dropdown);

void Dropdown::Awake() {
    // The reflected value may lie outside the reflected options.
    value_ = Constrain(value_);
    RefreshShownValue();
}

std::vector<Rect> Dropdown::OptionRects(int screenHeight) const {
    Rect box = RectTransform::ScreenAreaOf(gameObject());
    const auto n = options_.size();
    // Below also wins when neither side has room. With y 100, height 30 and 4 options, the list
    // would reach -20, so it goes above if the screen is at least 250 high.
    bool below = box.y - box.height * float(n) >= 0 || box.y + box.height * float(n + 1) > float(screenHeight);
    std::vector<Rect> rows;
    for (std::size_t i = 0; i < n; ++i) {
        float y = below ? box.y - box.height * float(i + 1) : box.y + box.height * float(i + 1);
        rows.push_back({box.x, y, box.width, box.height});
    }
    return rows;
}

int Dropdown::Constrain(int v) const { return options_.empty() ? 0 : std::clamp(v, 0, int(options_.size()) - 1); }

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options_.insert(options_.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int v) {
    int before = value_;
    SetValueWithoutNotify(v);
    // Compares after constraining: with 3 options and value 2, SetValue(9) stays at 2 and runs
    // nothing.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int v) {
    value_ = Constrain(v);
    RefreshShownValue();
}

std::string Dropdown::captionString() const {
    return value_ >= 0 && std::size_t(value_) < options_.size() ? options_[std::size_t(value_)] : std::string();
}

void Dropdown::RefreshShownValue() {
    if (Text* t = captionText.get()) t->text = captionString();
}

}  // namespace engine::ui
