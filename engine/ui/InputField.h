#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

// A line of text the player edits; its text component shows it. It is being edited while
// it is the selected widget (a press selects it).
class InputField : public Selectable {
public:
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;
    Handle<Text> textComponent;
    int characterLimit = 0;  // in characters (UTF-8 code points); 0 for none

    const std::string& text() const { return text_; }
    // Cut to the limit; runs onValueChanged when it changes.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    bool isFocused() const;
    // Ends editing: runs onEndEdit and gives up the selection.
    void DeactivateInputField();

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
        f("text", &InputField::text_);
        f("textComponent", &InputField::textComponent);
        f("characterLimit", &InputField::characterLimit);
    }

protected:
    void Awake() override { SetTextWithoutNotify(text_); }

private:
    std::string text_;
};

}  // namespace engine::ui
