/*
 * Works out how much of an object its scroll views leave visible, and how far a view's content
 * overhangs. Both use the viewport's area, or the scroll view's own when it has none, so clipping
 * and scrolling agree.
 */
#include "engine/desktop/WidgetGeometry.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

Rect VisibleArea(const GameObject& go, int screenWidth, int screenHeight) {
    Vector2 lo{0, 0}, hi{float(screenWidth), float(screenHeight)};
    // Starts at the parent: a scroll view does not clip its own object.
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) {
        auto* scroll = t->gameObject().GetComponent<ui::ScrollRect>();
        if (!scroll || !scroll->isActiveAndEnabled()) continue;
        const GameObject& port = scroll->viewport ? scroll->viewport->gameObject() : scroll->gameObject();
        Rect r = ui::RectTransform::ScreenAreaOf(port);
        lo = {std::max(lo.x, r.x), std::max(lo.y, r.y)};
        hi = {std::min(hi.x, r.x + r.width), std::min(hi.y, r.y + r.height)};
    }
    // Areas that do not meet, say lo.x 300 and hi.x 200, give zero width instead of a negative
    // one.
    return Rect::MinMax(lo, {std::max(hi.x, lo.x), std::max(hi.y, lo.y)});
}

float ScrollOverflow(const ui::ScrollRect& s) {
    if (!s.content) return 0;
    const GameObject& port = s.viewport ? s.viewport->gameObject() : s.gameObject();
    float view = ui::RectTransform::ScreenAreaOf(port).height;
    return std::max(0.0f, ui::RectTransform::ScreenAreaOf(s.content->gameObject()).height - view);
}

}  // namespace engine
