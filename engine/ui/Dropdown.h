#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Rect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

// A choice among text options: `value` is the index of the chosen one, which the caption
// text shows. A click opens or closes the list.
class Dropdown : public Selectable {
public:
    UiEvent<int> onValueChanged;
    Handle<Text> captionText;

    const std::vector<std::string>& options() const { return options_; }
    void AddOptions(const std::vector<std::string>& more);
    // Removes every option; the value becomes 0 without telling the listeners.
    void ClearOptions();

    int value() const { return value_; }
    // Brought into the options' range; runs onValueChanged when it changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    // The chosen option's text, empty without options.
    std::string captionString() const;
    void RefreshShownValue();

    // The rows of the open list in screen pixels (y up): one per option, as tall as the
    // dropdown, hanging below it, or above it when the screen ends first. The list lies
    // over every other widget: the interface gives it the presses on it first.
    std::vector<Rect> OptionRects(int screenHeight) const;

    bool isExpanded() const { return expanded_; }
    void Show() { expanded_ = true; }
    void Hide() { expanded_ = false; }

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
        f("options", &Dropdown::options_);
        f("value", &Dropdown::value_);
        f("captionText", &Dropdown::captionText);
    }

protected:
    void Awake() override;
    void Clicked(const PointerEvent&) override { expanded_ = !expanded_; }

private:
    int Constrain(int v) const;

    std::vector<std::string> options_;
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine::ui
