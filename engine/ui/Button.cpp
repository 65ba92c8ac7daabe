#include "engine/ui/Button.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Button);

}  // namespace engine::ui
