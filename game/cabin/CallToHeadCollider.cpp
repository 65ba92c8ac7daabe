/*
 * Latches a flag when the player's passenger enters the zone; other objects entering leave it
 * unchanged.
 */
#include "game/cabin/CallToHeadCollider.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/cabin/CabinHooks.h"

CABINDRILL_COMPONENT(CallToHeadCollider);

void CallToHeadCollider::OnTriggerEnter(engine::Collider& other) {
    if (CabinHooks::IsUserPassenger(other.gameObject())) wasTriggeredByUser = true;
}
