/*
 * Registers the component, whose start marks its game object to outlive scene loads.
 */
#include "game/generator/BrimlowEditorScenario.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

CABINDRILL_COMPONENT(BrimlowEditorScenario);

void BrimlowEditorScenario::Start() { world().DontDestroyOnLoad(&gameObject()); }
