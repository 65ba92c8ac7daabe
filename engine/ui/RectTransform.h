#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine::ui {

// A widget's area inside its parent's: the anchors pick a point or a stretch of the
// parent's area (0..1), sizeDelta adds to the stretch (with point anchors it is the size),
// and the pivot (0..1 of the widget) sits anchoredPosition away from the anchor point.
// Units are the canvas's, y up. An object under a canvas without one covers its parent's
// area. The object's transform plays no part in the layout.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Its area given its parent's.
    Rect Layout(const Rect& parent) const;
    // Its area in canvas units, and in screen pixels.
    Rect rect() const { return AreaOf(gameObject()); }
    Rect screenRect() const { return ScreenAreaOf(gameObject()); }
    Vector2 size() const { return rect().size(); }
    // Keeps the anchors and sets sizeDelta for that size.
    void SetSize(Vector2 size);
    // Stretches over the whole parent.
    void Stretch();
    // The lower-left corner's offset from its anchor; setting it keeps the upper-right one.
    Vector2 offsetMin() const { return anchoredPosition - Vector2(sizeDelta.x * pivot.x, sizeDelta.y * pivot.y); }
    void SetOffsetMin(Vector2 offset);

    // The area of any object in canvas units (its own rectangle, or its parent's when it
    // has none); empty for an object that is not under a canvas.
    static Rect AreaOf(const GameObject& go);
    static Rect ScreenAreaOf(const GameObject& go);

    template <class F>
    static void Reflect(F& f) {
        f("anchorMin", &RectTransform::anchorMin);
        f("anchorMax", &RectTransform::anchorMax);
        f("pivot", &RectTransform::pivot);
        f("anchoredPosition", &RectTransform::anchoredPosition);
        f("sizeDelta", &RectTransform::sizeDelta);
    }
};

}  // namespace engine::ui
