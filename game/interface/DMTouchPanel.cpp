/*
 * Links a level card to the menu: Start finds the MobileMenuManager on the "GUI" object, and both
 * pointer handlers write this card's myLevel into its touchedLevel, or leave the menu alone when
 * no manager was found.
 */
#include "game/interface/DMTouchPanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/interface/MobileMenuManager.h"

void DMTouchPanel::Start() {
    if (engine::GameObject* gui = world().Find("GUI")) menuManager = gui->GetComponent<MobileMenuManager>();
}

void DMTouchPanel::OnPointerDown(const engine::ui::PointerEvent&) {
    if (MobileMenuManager* m = menuManager.get()) m->touchedLevel = myLevel;
    engine::Debug::Log("点击" + std::to_string(myLevel));
}

void DMTouchPanel::OnPointerUp(const engine::ui::PointerEvent&) {
    if (MobileMenuManager* m = menuManager.get()) m->touchedLevel = myLevel;
}

CABINDRILL_COMPONENT(DMTouchPanel);
