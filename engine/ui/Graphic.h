#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Rect.h"

namespace engine::ui {

class Canvas;

// Base of what a canvas draws (images, texts): a colour, and whether it takes pointer
// events (raycastTarget) - one that does catches them even when fully transparent.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    void SetAlpha(float a) { color.a = a; }
    // Its colour's alpha times the alpha of the canvas groups above it.
    float effectiveAlpha() const;
    // Drawn: active and enabled, under canvases that are all switched on, and not fully
    // transparent.
    bool isVisible() const;
    Canvas* canvas() const;
    Rect screenRect() const;

    template <class F>
    static void Reflect(F& f) {
        f("color", &Graphic::color);
        f("raycastTarget", &Graphic::raycastTarget);
    }
};

}  // namespace engine::ui
