#include "engine/ui/Image.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Image);

}  // namespace engine::ui
