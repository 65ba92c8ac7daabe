#include "engine/ui/Button.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Button);

Button::~Button() = default;

}  // namespace engine::ui
