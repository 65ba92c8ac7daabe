#pragma once
#include "engine/core/Math.h"
#include "engine/navigation/NavigationMember.h"

namespace engine {

// Marks walkable floor for the navigation mesh: an axis-aligned box in world space
// (not moved by its object's transform) whose top face is walked on. In a scene file:
//   {"type": "NavMeshSurface", "center": [0, 2.95, 4], "size": [0.5, 0.1, 20]}
// Boxes that overlap or touch join; a step between two tops up to the build's climb
// height joins them too. Enabling or disabling a surface rebuilds the mesh when it is
// next needed.
class NavMeshSurface : public NavigationMember<NavMeshSurface> {
public:
    Vector3 center;
    Vector3 size{1.0f, 0.1f, 1.0f};

    template <class F>
    static void Reflect(F& f) {
        f("center", &NavMeshSurface::center);
        f("size", &NavMeshSurface::size);
    }


};

}  // namespace engine
