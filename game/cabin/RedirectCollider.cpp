/*
 * Keeps one flag up to date from trigger events: the player's passenger sets it on entering and
 * clears it on leaving, and other objects don't affect it.
 */
#include "game/cabin/RedirectCollider.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/cabin/CabinHooks.h"

CABINDRILL_COMPONENT(RedirectCollider);

void RedirectCollider::OnTriggerEnter(engine::Collider& other) {
    if (CabinHooks::IsUserPassenger(other.gameObject())) userIsIn = true;
}

void RedirectCollider::OnTriggerExit(engine::Collider& other) {
    if (CabinHooks::IsUserPassenger(other.gameObject())) userIsIn = false;
}
