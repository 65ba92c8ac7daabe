#include "engine/render/Light.h"

namespace engine {

CABINDRILL_COMPONENT(Light);

Light::~Light() = default;

}  // namespace engine
