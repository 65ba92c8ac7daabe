#include "engine/navigation/NavMeshObstacle.h"

#include "engine/core/Registry.h"

namespace engine {

CABINDRILL_COMPONENT(NavMeshObstacle);

}  // namespace engine
