#include "engine/ui/Image.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Image);

Image::~Image() = default;

}  // namespace engine::ui
