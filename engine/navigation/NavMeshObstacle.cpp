/*
 * A changed field queues a joined obstacle for syncing; Join marks others later.
 */
#include "engine/navigation/NavMeshObstacle.h"

#include "engine/core/Registry.h"

namespace engine {

CABINDRILL_COMPONENT(NavMeshObstacle);

void NavMeshObstacle::FieldSet() {
    if (system_) system_->Mark(*this);
}

}  // namespace engine
