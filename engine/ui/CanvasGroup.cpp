/*
 * Folds canvas groups into one state by applying each object's groups to the state handed down
 * from its parents.
 */
#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/core/GameObject.h"

namespace engine::ui {

CABINDRILL_COMPONENT(CanvasGroup);

CanvasGroup::State CanvasGroup::Apply(const GameObject& go, State s) {
    for (auto* g : go.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        // Also discards what earlier groups on this same object contributed, so their order
        // matters.
        if (g->ignoreParentGroups) s = State{};
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
    return s;
}

CanvasGroup::State CanvasGroup::Of(const GameObject& go) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
    State s;
    // Runs from the root down, so an ignoring group drops only what came before it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = Apply(**it, s);
    return s;
}

}  // namespace engine::ui
