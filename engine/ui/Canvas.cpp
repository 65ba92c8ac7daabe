/*
 * Enters canvases in the interface system and relates screen pixels to canvas units. The scale is
 * worked out from the current screen on each call, and area divides the screen by it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

CABINDRILL_COMPONENT(Canvas);

void Canvas::Awake() { world().Service<UiSystem>().Add(*this); }

void Canvas::OnDestroy() {
    if (auto* ui = world().FindService<UiSystem>()) ui->Remove(*this);
}

float Canvas::scale() const {
    if (referenceHeight > 0) {
        const Screen& s = world().Service<RenderWorld>().screen;
        // A 1080-pixel screen with referenceHeight 720 gives 1.5; a screen height of 0 falls
        // through to scaleFactor.
        if (s.height > 0) return float(s.height) / referenceHeight;
    }
    // Falling back to 1 keeps the divisor in area above zero.
    return scaleFactor > 0 ? scaleFactor : 1.0f;
}

Rect Canvas::area() const {
    const Screen& s = world().Service<RenderWorld>().screen;
    return {0, 0, float(s.width) / scale(), float(s.height) / scale()};
}

Canvas* Canvas::RootOf(const GameObject& go) {
    Canvas* root = nullptr;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

}  // namespace engine::ui
