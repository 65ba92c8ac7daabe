#pragma once
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Rect.h"

namespace engine::ui {

// The root of a widget tree drawn over the screen. Its area is the whole screen in
// canvas units (pixels divided by scaleFactor); canvases draw by sortingOrder, higher on
// top. A canvas switched off hides everything below it.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    float scaleFactor = 1;
    // Above 0: the canvas is this many units high whatever the screen, so a page laid out
    // for one size fills any other (the scale follows the screen's height).
    float referenceHeight = 0;

    // Its area in its own units: (0, 0) to the screen's size over the scale.
    Rect area() const;
    // Screen pixels per canvas unit.
    float scale() const;
    // The canvas an object is drawn on: the topmost canvas above it (itself included).
    static Canvas* RootOf(const GameObject& go);

    template <class F>
    static void Reflect(F& f) {
        f("sortingOrder", &Canvas::sortingOrder);
        f("scaleFactor", &Canvas::scaleFactor);
        f("referenceHeight", &Canvas::referenceHeight);
    }

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine::ui
