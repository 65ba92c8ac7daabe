/*
 * Converts between the content's vertical offset and a 0..1 scroll position, using how far the
 * content exceeds the view.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine::ui {

CABINDRILL_COMPONENT(ScrollRect);

float ScrollRect::Overflow() const {
    RectTransform* c = content.get();
    if (!c) return 0;
    float view = viewport ? viewport->size().y : RectTransform::AreaOf(gameObject()).height;
    return std::max(0.0f, c->size().y - view);
}

float ScrollRect::verticalNormalizedPosition() const {
    float over = Overflow();
    // Content that fits counts as being at the top, which also avoids dividing by zero.
    if (over <= 0) return 1;
    return Mathf::Clamp01(1 - content->anchoredPosition.y / over);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    if (!vertical || !content) return;
    // With an overflow of 300, 0.25 gives 225.
    content->anchoredPosition.y = (1 - Mathf::Clamp01(v)) * Overflow();
}

}  // namespace engine::ui
