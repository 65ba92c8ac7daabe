/*
 * SetIsOpen switches the page's object at once; Update then copies the flag to the canvas group,
 * if one exists, to gate touches.
 */
#include "game/interface/MobileMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

void MobileMenu::Awake() { canvasGroup = gameObject().GetComponent<engine::ui::CanvasGroup>(); }

void MobileMenu::SetIsOpen(bool open) {
    gameObject().SetActive(open);
    opened_ = open;
}

void MobileMenu::Update() {
    if (engine::ui::CanvasGroup* g = canvasGroup.get()) {
        g->interactable = opened_;
        g->blocksRaycasts = opened_;
    }
}

CABINDRILL_COMPONENT(MobileMenu);
