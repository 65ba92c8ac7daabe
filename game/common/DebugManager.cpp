/*
 * Rebuilds the shown text every frame from two static strings, so callers can print without
 * holding an instance. With no child object, Awake sets the text handle to null and Update skips
 * the drawing.
 */
#include "game/common/DebugManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

CABINDRILL_COMPONENT(DebugManager);

engine::Handle<engine::ui::Text> DebugManager::text;
std::string DebugManager::addStr;
std::string DebugManager::fixedStr;

void DebugManager::Awake() {
    auto& t = transform();
    text = t.childCount() > 0 ? t.GetChild(0)->gameObject().GetComponent<engine::ui::Text>() : nullptr;
}

void DebugManager::Update() {
    if (text) text->text = fixedStr + "\n-------\n" + addStr;
}
