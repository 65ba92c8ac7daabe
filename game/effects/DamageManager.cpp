/*
 * Records broken aircraft parts as separate flags, which HaveDamages combines. Calls add up:
 * reporting the tail after the head leaves both set, while reporting an engine alone leaves
 * HaveDamages false.
 */
#include "game/effects/DamageManager.h"

#include "engine/core/Registry.h"

CABINDRILL_COMPONENT(DamageManager);

engine::Handle<DamageManager> DamageManager::instance;

void DamageManager::SetDamage(Schemas::BrimlowAircraftComponentType part) {
    using enum Schemas::BrimlowAircraftComponentType;
    switch (part) {
        case Head: head = true; break;
        case Tail: tail = true; break;
        case LeftWing: leftWing = true; break;
        case RightWing: rightWing = true; break;
        case LeftEngine:
        case RightEngine: break;
    }
}
