#pragma once
#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine::ui {

// Fades and locks a whole branch of widgets: its alpha multiplies theirs; not
// interactable, no widget below can be used; not blocking raycasts, pointer events pass
// through every widget below to what lies behind. Groups above it count too unless
// ignoreParentGroups is set. A group switched off has no effect.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    // The groups on one object applied to the state of those above it.
    static State Apply(const GameObject& go, State above);
    // The combined state of every group on an object and its parents.
    static State Of(const GameObject& go);

    template <class F>
    static void Reflect(F& f) {
        f("alpha", &CanvasGroup::alpha);
        f("interactable", &CanvasGroup::interactable);
        f("blocksRaycasts", &CanvasGroup::blocksRaycasts);
        f("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }
};

}  // namespace engine::ui
