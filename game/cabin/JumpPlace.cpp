/*
 * Frees the place at start and settles isOnWings from the object's name, else from its Door's
 * flag.
 */
#include "game/cabin/JumpPlace.h"

#include "engine/core/Registry.h"
#include "game/cabin/Door.h"

CABINDRILL_COMPONENT(JumpPlace);

void JumpPlace::Start() {
    free = true;
    if (gameObject().name().find("Overwing") != std::string::npos)
        isOnWings = true;
    else if (Door* door = gameObject().GetComponent<Door>())
        isOnWings = door->isOnWings;
}
