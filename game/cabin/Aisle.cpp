/*
 * Registers the aisle zone component and counts each one as it awakes.
 */
#include "game/cabin/Aisle.h"

#include "engine/core/Registry.h"
#include "game/common/LayerCensus.h"

CABINDRILL_COMPONENT(Aisle);

void Aisle::Awake() { LayerCensus<Aisle>::Made(); }
