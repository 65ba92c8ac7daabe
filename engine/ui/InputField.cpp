/*
 * Holds the edited text, cuts it to the limit and copies it to the text component. Focus is not
 * stored here but read from the interface system's selection.
 */
#include "engine/ui/InputField.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

CABINDRILL_COMPONENT(InputField);

namespace {
// Cuts after `limit` code points; continuation bytes (10xxxxxx) do not start one.
void CutToCodePoints(std::string& s, int limit) {
    if (limit <= 0) return;
    int seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == limit) {
            // With limit 2, "aéb" is cut at byte 3, where the third code point starts, so no
            // character is split.
            s.resize(i);
            return;
        }
}
}  // namespace

void InputField::SetText(std::string t) {
    std::string before = text_;
    SetTextWithoutNotify(std::move(t));
    // Compared after the cut, so typing past the limit notifies nobody.
    if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string t) {
    CutToCodePoints(t, characterLimit);
    text_ = std::move(t);
    if (Text* c = textComponent.get()) c->text = text_;
}

bool InputField::isFocused() const {
    auto* ui = world().FindService<UiSystem>();
    return ui && ui->selected() == &gameObject();
}

void InputField::DeactivateInputField() {
    if (!isFocused()) return;
    // The selection is given up before the onEndEdit listeners run.
    world().Service<UiSystem>().SetSelected(nullptr);
    onEndEdit.Invoke(text_);
}

}  // namespace engine::ui
