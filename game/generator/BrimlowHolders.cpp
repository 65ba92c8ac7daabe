/*
 * Holds a component registration for BrimlowUI and no other code.
 */
#include "engine/core/Registry.h"
#include "game/generator/BrimlowUI.h"

CABINDRILL_COMPONENT(BrimlowUI);
