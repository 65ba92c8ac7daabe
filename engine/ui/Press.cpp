/*
 * Presses and releases the pointer over an object found by path, then tells whether the press
 * reached it or what stopped it. The events go through the interface system, so covering widgets
 * count.
 */
#include "engine/ui/Press.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {
bool IsSelfOrBelow(const GameObject* go, const GameObject& ancestor) {
    for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

std::string Where(Vector2 p) {
    return "(" + std::to_string(int(p.x)) + ", " + std::to_string(int(p.y)) + ")";
}
}  // namespace

PressResult Press(std::string_view path, Vector2 where) {
    World& world = World::Current();
    std::string name(path);
    GameObject* target = world.Find(path);
    if (!target) return {false, "no active object at '" + name + "'"};
    Rect area = RectTransform::ScreenAreaOf(*target);
    if (area.width <= 0 || area.height <= 0) return {false, "'" + name + "' has no area on screen"};

    Vector2 p = area.PointAt(where);
    UiSystem& ui = world.Service<UiSystem>();
    GameObject* hit = ui.PointerDown(p);
    // Released before the hit is judged, so a failed press still gets its pointer up.
    GameObject* clicked = ui.PointerUp(p);

    if (!hit) return {false, "nothing takes the pointer at " + Where(p) + " over '" + name + "'"};
    // The hit may be a child of the target, or the target may be a part of what was clicked, such
    // as a label on a button.
    bool reached = IsSelfOrBelow(hit, *target) || (clicked && IsSelfOrBelow(target, *clicked));
    if (!reached) return {false, "'" + name + "' is covered by '" + hit->name() + "' at " + Where(p)};
    // A clicked object without a Selectable counts as success.
    if (clicked)
        if (auto* s = clicked->GetComponent<Selectable>(); s && !s->IsInteractable())
            return {false, "'" + clicked->name() + "' cannot be used (not interactable)"};
    return {true, ""};
}

}  // namespace engine::ui
