#include "engine/core/Registry.h"
#include "game/generator/BrimlowEditorScenario.h"
#include "game/generator/BrimlowUI.h"

CABINDRILL_COMPONENT(BrimlowUI);
CABINDRILL_COMPONENT(BrimlowEditorScenario);
