/*
 * Computes where widgets lie by walking up to the outermost canvas and applying each parent's area
 * to its child's anchors on the way back down. Nothing is cached, so each query reflects the
 * current fields of the whole chain. The setters work backwards from a wanted size or corner to
 * sizeDelta and anchoredPosition.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

CABINDRILL_COMPONENT(RectTransform);

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

bool HasCanvasAbove(const GameObject& go) {
    for (const Transform* t = go.transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return true;
    return false;
}

// For an object with a canvas at or above it.
Rect AreaUnderCanvas(const GameObject& go) {
    // Only the outermost canvas ends the recursion; one nested under another is laid out by its
    // RectTransform like any widget.
    if (auto* c = go.GetComponent<Canvas>(); c && !HasCanvasAbove(go)) return c->area();
    Rect area = AreaUnderCanvas(go.transform().parent()->gameObject());
    if (auto* rt = go.GetComponent<RectTransform>()) return rt->Layout(area);
    return area;
}
}  // namespace

Rect RectTransform::Layout(const Rect& parent) const {
    Vector2 aMin = parent.min() + Mul(parent.size(), anchorMin);
    Vector2 aMax = parent.min() + Mul(parent.size(), anchorMax);
    // With a 200x100 parent at the origin, anchors 0..1, centred pivot and sizeDelta (-20, -20),
    // the size is 180x80 and the corner lands at (10, 10).
    Vector2 size = aMax - aMin + sizeDelta;
    Vector2 pivotAt = aMin + Mul(aMax - aMin, pivot) + anchoredPosition;
    Vector2 mn = pivotAt - Mul(size, pivot);
    return {mn.x, mn.y, size.x, size.y};
}

Rect RectTransform::AreaOf(const GameObject& go) { return Canvas::RootOf(go) ? AreaUnderCanvas(go) : Rect{}; }

Rect RectTransform::ScreenAreaOf(const GameObject& go) {
    Canvas* root = Canvas::RootOf(go);
    if (!root) return {};
    Rect r = AreaOf(go);
    float s = root->scale();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::SetSize(Vector2 size) {
    Transform* parent = transform().parent();
    Vector2 parentSize = parent ? AreaOf(parent->gameObject()).size() : Vector2{0, 0};
    // Layout adds the anchor stretch back, so it is subtracted here: 150 wide in a 200 wide parent
    // with anchors 0..1 gives -50.
    sizeDelta = size - Mul(anchorMax - anchorMin, parentSize);
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::SetOffsetMin(Vector2 offset) {
    // Taken before sizeDelta changes, since it fixes the upper-right corner. With centred pivot,
    // position 0 and sizeDelta 100 it is 50; an offset of -20 then gives sizeDelta 70 and position
    // 15.
    Vector2 offsetMax = anchoredPosition + Vector2(sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y));
    sizeDelta = offsetMax - offset;
    anchoredPosition = offset + Vector2(sizeDelta.x * pivot.x, sizeDelta.y * pivot.y);
}

}  // namespace engine::ui
