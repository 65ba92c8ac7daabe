#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

// One page of a menu-like scene (the menu, the knowledge test, the editors). An open
// page is active and takes touches; a closed one is inactive.
class MobileMenu : public engine::Component {
public:
    engine::Handle<engine::ui::CanvasGroup> canvasGroup;

    bool IsOpen() const { return opened_; }
    void SetIsOpen(bool open);
    void OnClickAddDesk() {}

protected:
    void Awake() override;
    void Update() override;

private:
    bool opened_ = false;
};
