/*
 * Flattens the canvases into a list of graphics in drawing order, which serves both drawing and
 * hit tests, the latter reading it backwards. Each frame's touches become downs and ups. A down
 * first goes to open dropdown lists, then to the topmost hit, and is remembered by pointer id; the
 * matching up is sent to the object pressed and becomes a click only if the same click handler
 * lies under the pointer. Objects are kept between events as handles, not raw pointers.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {
// The handlers of a kind on one object that are switched on.
template <class H>
std::vector<H*> HandlersOn(GameObject& go) {
    std::vector<H*> out;
    for (H* h : go.GetComponents<H>()) {
        // Handler interfaces need not derive from Component, hence the cast; a handler that is no
        // component has no enabled state and counts as on.
        auto* c = dynamic_cast<Component*>(h);
        if (!c || c->isActiveAndEnabled()) out.push_back(h);
    }
    return out;
}

// The nearest object from `from` up the hierarchy with a handler of that kind.
template <class H>
GameObject* FindHandler(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn<H>(t->gameObject()).empty()) return &t->gameObject();
    return nullptr;
}

// Filters on the graphic's object and on each ancestor are asked; a single refusal rejects the
// point.
bool PassesFilters(const GameObject& go, Vector2 p) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (auto* f : t->gameObject().GetComponents<RaycastFilter>()) {
            auto* c = dynamic_cast<Component*>(f);
            if ((!c || c->isActiveAndEnabled()) && !f->IsRaycastLocationValid(p)) return false;
        }
    return true;
}

void Visit(GameObject& go, Rect area, CanvasGroup::State groups, float scale, bool isRoot,
           std::vector<UiSystem::Item>& out) {
    if (!go.activeInHierarchy()) return;
    // Returning here leaves out the whole subtree, not just this object.
    if (auto* c = go.GetComponent<Canvas>(); c && !c->enabled()) return;
    // The root's area comes from its canvas and is already final; a RectTransform there must not
    // be applied on top.
    if (!isRoot)
        if (auto* rt = go.GetComponent<RectTransform>()) area = rt->Layout(area);
    // groups and area are by-value copies, so what this object changes reaches its children but
    // not its siblings.
    groups = CanvasGroup::Apply(go, groups);
    for (Graphic* g : go.GetComponents<Graphic>())
        if (g->enabled())
            out.push_back({g, Rect(area.x * scale, area.y * scale, area.width * scale, area.height * scale),
                           g->color.a * groups.alpha, g->raycastTarget && groups.blocksRaycasts});
    for (Transform* child : go.transform().children()) Visit(child->gameObject(), area, groups, scale, false, out);
}
}  // namespace

void UiSystem::Add(Canvas& c) { canvases_.emplace_back(&c); }

void UiSystem::Remove(Canvas& c) {
    // Handles whose canvas is gone are dropped along the way.
    std::erase_if(canvases_, [&](const Handle<Canvas>& h) { return !h || h.get() == &c; });
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    // Nested canvases are skipped because Visit reaches them through their root; listing them too
    // would draw their graphics twice.
    for (auto& h : canvases_)
        if (Canvas* c = h.get(); c && c->isActiveAndEnabled() && Canvas::RootOf(c->gameObject()) == c)
            roots.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order in which they were added.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

std::vector<UiSystem::Item> UiSystem::Items() const {
    std::vector<Item> out;
    for (Canvas* c : RootCanvases()) Visit(c->gameObject(), c->area(), {}, c->scale(), true, out);
    return out;
}

std::vector<UiSystem::Item> UiSystem::DrawList() const {
    auto items = Items();
    std::erase_if(items, [](const Item& i) { return i.alpha <= 0; });
    return items;
}

std::vector<Graphic*> UiSystem::RaycastAll(Vector2 p) const {
    std::vector<Graphic*> hits;
    auto items = Items();
    // What is drawn last lies on top, so walking backwards gives the topmost first.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->takesPointer && it->screenRect.Contains(p) && PassesFilters(it->graphic->gameObject(), p))
            hits.push_back(it->graphic);
    return hits;
}

GameObject* UiSystem::Raycast(Vector2 p) const {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : &hits.front()->gameObject();
}

UiSystem::UiSystem(World& world) {
    world.AddSystem(FramePhase::Physics, [this] { RouteTouches(); });
}

void UiSystem::RouteTouches() {
    // Cleared before this frame's touches, so PressedOn still finds a lifted finger until the next
    // call.
    released_.clear();
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began)
            PointerDown(t.position, t.fingerId);
        else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            PointerUp(t.position, t.fingerId);
    }
}

GameObject* UiSystem::PressedOn(int pointerId) const {
    // A press in progress wins over one that ended this frame with the same id.
    if (auto it = presses_.find(pointerId); it != presses_.end()) return it->second.hit.get();
    auto it = released_.find(pointerId);
    return it != released_.end() ? it->second.get() : nullptr;
}

bool UiSystem::OnOpenList(Vector2 p) const {
    const int screenHeight = Screen::Current().height;
    for (Dropdown* d : World::Current().FindObjectsOfType<Dropdown>())
        if (d->isExpanded() && d->isActiveAndEnabled())
            for (const Rect& row : d->OptionRects(screenHeight))
                if (row.Contains(p)) return true;
    return false;
}

bool UiSystem::ChooseFromOpenList(Vector2 p) {
    const int screenHeight = Screen::Current().height;
    bool chose = false;
    for (Dropdown* d : World::Current().FindObjectsOfType<Dropdown>()) {
        if (!d->isExpanded() || !d->isActiveAndEnabled()) continue;
        std::vector<Rect> rows = d->OptionRects(screenHeight);
        // Stops at the first row hit, even across dropdowns, so one press sets at most one value.
        // The outer loop still goes on, to close the other open lists.
        for (std::size_t i = 0; i < rows.size() && !chose; ++i)
            if (rows[i].Contains(p)) {
                d->SetValue(int(i));
                chose = true;
            }
        // On the dropdown itself its own click closes the list.
        if (chose || !RectTransform::ScreenAreaOf(d->gameObject()).Contains(p)) d->Hide();
    }
    return chose;
}

GameObject* UiSystem::PointerDown(Vector2 p, int pointerId) {
    if (ChooseFromOpenList(p)) {
        // Forgets any press left under this id, so the coming up finds none and clicks nothing
        // behind the list.
        presses_.erase(pointerId);
        return nullptr;
    }
    GameObject* hit = Raycast(p);
    PointerEvent e{pointerId, p, p, hit};
    // A press elsewhere than on the selected widget gives up the selection; a usable
    // widget pressed takes it (in its own handler).
    GameObject* selectable = FindHandler<Selectable>(hit);
    // Done before the handlers run, because a usable widget selects itself in OnPointerDown;
    // clearing afterwards would undo that. Pressing an unusable widget that is not selected
    // therefore leaves nothing selected.
    if (selectable != selected()) SetSelected(nullptr);
    if (GameObject* down = FindHandler<PointerDownHandler>(hit))
        for (auto* h : HandlersOn<PointerDownHandler>(*down)) h->OnPointerDown(e);
    // The hit and the click handler may differ: a press on a label inside a button stores the
    // label as the hit and the button for the click.
    presses_[pointerId] = {hit, FindHandler<PointerClickHandler>(hit), p};
    return hit;
}

GameObject* UiSystem::PointerUp(Vector2 p, int pointerId) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return nullptr;
    // Copied before the erase, which invalidates the iterator.
    Press press = it->second;
    presses_.erase(it);
    released_[pointerId] = press.hit;
    GameObject* hit = Raycast(p);
    PointerEvent e{pointerId, p, press.position, hit};
    // The up goes to what was pressed, wherever the pointer is now.
    if (GameObject* up = FindHandler<PointerUpHandler>(press.hit.get()))
        for (auto* h : HandlersOn<PointerUpHandler>(*up)) h->OnPointerUp(e);
    GameObject* click = FindHandler<PointerClickHandler>(hit);
    // The null test comes first: a press and release over empty space would otherwise compare
    // equal and dereference null. Sliding from one child of a button to another still clicks,
    // since both lead to the same handler.
    if (!click || click != press.click.get()) return nullptr;
    for (auto* h : HandlersOn<PointerClickHandler>(*click)) h->OnPointerClick(e);
    return click;
}

}  // namespace engine::ui
