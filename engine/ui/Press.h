#pragma once
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine::ui {

// What a press by path did: whether it reached the widget, and if not, why.
struct PressResult {
    bool pressed = false;
    std::string problem;
    explicit operator bool() const { return pressed; }
};

// Presses and releases the pointer over the widget at a path ("PausePanel/Resume"), at a
// point of its area (0..1 of width and height; the centre by default), as a player would:
// it reaches the widget only when nothing above it takes the pointer there, its canvas
// groups block raycasts and it can be used. Headless tests and scripted runs drive the
// interface with it.
PressResult Press(std::string_view path, Vector2 where = {0.5f, 0.5f});

// The component of a type on the active object at a path, or null.
template <class T>
T* Widget(std::string_view path) {
    GameObject* go = World::Current().Find(path);
    return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace engine::ui
