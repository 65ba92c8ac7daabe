#pragma once
#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Rect.h"

namespace engine::ui {

class Canvas;
class Graphic;

// The interface of one world: its canvases, the pointer presses in progress and the
// selected widget. The input layer hands it pointer downs and ups (screen pixels, origin
// bottom-left); it finds the topmost widget that takes pointer events and sends the
// events to the nearest handlers up the hierarchy from it.
class UiSystem {
public:
    // Touches of the input layer reach the widgets right after the input phase.
    explicit UiSystem(World& world);
    static UiSystem& Current() { return World::Current().Service<UiSystem>(); }

    // A graphic as it is drawn.
    struct Item {
        Graphic* graphic;
        Rect screenRect;
        float alpha;        // its colour's alpha times that of its canvas groups
        bool takesPointer;  // raycastTarget, and every canvas group above blocks raycasts
    };
    // The enabled graphics of active objects under switched-on canvases, in drawing order:
    // canvases by sortingOrder, then each parent before its children, siblings in order.
    // Fully transparent ones are included (they still catch pointers).
    std::vector<Item> Items() const;
    // What a window backend draws: the items that are not fully transparent.
    std::vector<Item> DrawList() const;

    // The graphics that take a pointer at that point, topmost first (raycast filters on
    // them or their parents may turn a hit down).
    std::vector<Graphic*> RaycastAll(Vector2 screenPosition) const;
    // The object of the topmost one, or null.
    GameObject* Raycast(Vector2 screenPosition) const;

    // An open dropdown list at that point: it lies over every widget.
    bool OnOpenList(Vector2 screenPosition) const;

    // Returns the widget pressed (the topmost one hit), or null. A press on an open
    // dropdown list chooses its option and reaches nothing behind it; a press elsewhere
    // than on the dropdown closes the list.
    GameObject* PointerDown(Vector2 screenPosition, int pointerId = 0);
    // Returns the object that took the click (the same click handler went down and up),
    // or null.
    GameObject* PointerUp(Vector2 screenPosition, int pointerId = 0);
    // Hands this frame's touch beginnings and ends to PointerDown / PointerUp.
    void RouteTouches();
    // The topmost widget that a finger listed this frame went down on (also in the frame it
    // lifts), or null: code that reads the raw touches can tell those a widget took.
    GameObject* PressedOn(int pointerId) const;

    GameObject* selected() const { return selected_.get(); }
    void SetSelected(GameObject* go) { selected_ = go; }

    // Registration by the canvases themselves.
    void Add(Canvas& c);
    void Remove(Canvas& c);

private:
    struct Press {
        Handle<GameObject> hit;
        Handle<GameObject> click;  // the click handler it went down on
        Vector2 position;
    };
    std::vector<Canvas*> RootCanvases() const;
    bool ChooseFromOpenList(Vector2 p);

    std::vector<Handle<Canvas>> canvases_;
    std::map<int, Press> presses_;
    std::map<int, Handle<GameObject>> released_;  // the presses that ended this frame
    Handle<GameObject> selected_;
};

}  // namespace engine::ui
