#include "engine/render/Light.h"

namespace engine {

CABINDRILL_COMPONENT(Light);

}  // namespace engine
