/*
 * Registers the surface component, whose joining and leaving NavigationMember handles.
 */
#include "engine/navigation/NavMeshSurface.h"

#include "engine/core/Registry.h"

namespace engine {

CABINDRILL_COMPONENT(NavMeshSurface);

}  // namespace engine
