#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// A viewport onto taller content (a list): the content's height is what the list needs,
// and the vertical position scrolls it (1 shows its top, 0 its bottom). The content is
// expected to hang from the viewport's top (pivot and anchors at the top).
class ScrollRect : public Component {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // none: its own object's area
    bool vertical = true;

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    template <class F>
    static void Reflect(F& f) {
        f("content", &ScrollRect::content);
        f("viewport", &ScrollRect::viewport);
        f("vertical", &ScrollRect::vertical);
    }

private:
    float Overflow() const;  // how much taller the content is than the viewport
};

}  // namespace engine::ui
