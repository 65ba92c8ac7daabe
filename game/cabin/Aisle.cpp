#include "game/cabin/Aisle.h"

#include "engine/core/Registry.h"

CABINDRILL_COMPONENT(Aisle);
