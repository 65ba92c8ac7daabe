#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

class MobileMenuManager;

// The touch area of one level card: tells the menu which card a touch went down or up on.
class DMTouchPanel : public engine::Component, public engine::ui::PointerDownHandler, public engine::ui::PointerUpHandler {
public:
    int myLevel = 0;
    engine::Handle<MobileMenuManager> menuManager;

    void OnPointerDown(const engine::ui::PointerEvent& e) override;
    void OnPointerUp(const engine::ui::PointerEvent& e) override;

    template <class F>
    static void Reflect(F& f) {
        f("myLevel", &DMTouchPanel::myLevel);
    }

protected:
    void Start() override;
};
