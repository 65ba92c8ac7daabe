/*
 * Builds small UI trees for tests whose rectangles can be worked out by hand. MakeCanvas comes
 * first because it fixes the screen size and supplies the root the other helpers need as a parent.
 */
#pragma once
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

// Builds widget trees in code: a 1000 x 500 screen, and rectangles given in pixels from
// their parent's lower-left corner.
namespace uitest {

// The resolution is set again on each call, undoing any change a test made before it.
inline engine::GameObject* MakeCanvas(engine::World& world, const char* name, int sortingOrder = 0) {
    engine::RenderWorld::Current().screen.SetResolution(1000, 500, false);
    auto* go = world.CreateGameObject(name);
    go->AddComponent<engine::ui::Canvas>()->sortingOrder = sortingOrder;
    return go;
}

inline engine::GameObject* Place(engine::World& world, const char* name, engine::GameObject* parent, float x,
                                 float y, float w, float h) {
    auto* go = world.CreateGameObject(name, &parent->transform());
    auto* rt = go->AddComponent<engine::ui::RectTransform>();
    // With anchors and pivot in the corner, anchoredPosition is the plain offset and sizeDelta the
    // plain size.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return go;
}

inline engine::GameObject* Stretched(engine::World& world, const char* name, engine::GameObject* parent) {
    auto* go = world.CreateGameObject(name, &parent->transform());
    go->AddComponent<engine::ui::RectTransform>()->Stretch();
    return go;
}

}  // namespace uitest
