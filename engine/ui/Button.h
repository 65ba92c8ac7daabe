#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

// A push button: a click while it can be used runs onClick.
class Button : public Selectable {
public:
    UiEvent<> onClick;

    template <class F>
    static void Reflect(F& f) {
        Selectable::Reflect(f);
    }

protected:
    void Clicked(const PointerEvent&) override { onClick.Invoke(); }
};

}  // namespace engine::ui
