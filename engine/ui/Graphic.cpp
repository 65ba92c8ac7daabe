/*
 * Works out whether and how strongly a widget is drawn from its own state and that of its parents.
 * Canvases decide by being switched on, canvas groups by their combined alpha.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

float Graphic::effectiveAlpha() const { return color.a * CanvasGroup::Of(gameObject()).alpha; }

bool Graphic::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    bool underCanvas = false;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) {
            // A nested canvas can hide it too, so the climb continues past the first canvas found.
            if (!c->enabled()) return false;
            underCanvas = true;
        }
    return underCanvas && effectiveAlpha() > 0;
}

Canvas* Graphic::canvas() const { return Canvas::RootOf(gameObject()); }

Rect Graphic::screenRect() const { return RectTransform::ScreenAreaOf(gameObject()); }

}  // namespace engine::ui
