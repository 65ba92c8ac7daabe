/*
 * Gives navigation tests a world of their own, helpers that put floors, agents and obstacles into
 * it, and a way to run code inside a frame. A test sets up its scene, then calls Frame or Frames
 * to advance time and reads positions with Pos.
 */
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/navigation/NavigationSystem.h"
#include "tests/engine/animation/AnimatorFixture.h"  // UpdateProbe

namespace engine::testing {

class NavigationTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.02;

    // Declared before the probe, which is created in it while the members are initialised.
    World world;
    // Runs code in a frame's per-frame step, where behaviours steer their agents.
    UpdateProbe* probe = world.CreateGameObject("Probe")->AddComponent<UpdateProbe>();

    NavigationTest() { world.DontDestroyOnLoad(&probe->gameObject()); }

    // A floor slab 10 cm thick whose top is at `top`.
    NavMeshSurface* Floor(float x, float z, float width, float depth, float top = 0.0f, const char* name = "Floor") {
        auto* s = world.CreateGameObject(name)->AddComponent<NavMeshSurface>();
        // The centre lies half the thickness below the top: a top at 0.25 gives a centre at 0.2.
        s->center = {x, top - 0.05f, z};
        s->size = {width, 0.1f, depth};
        return s;
    }
    NavMeshAgent* Agent(Vector3 at, const char* name = "Walker") {
        GameObject* go = world.CreateGameObject(name);
        // The position comes first, because an agent looks for floor where it stands when it is
        // added.
        go->transform().SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    NavMeshObstacle* Obstacle(Vector3 at, float radius) {
        GameObject* go = world.CreateGameObject("Obstacle");
        go->transform().SetPosition(at);
        auto* o = go->AddComponent<NavMeshObstacle>();
        o->radius = radius;
        return o;
    }

    // One frame; fn runs in its per-frame step, before the navigation step.
    void Frame(std::function<void()> fn = {}) {
        probe->onUpdate = std::move(fn);
        world.Step(kFrame);
        // Callbacks may refer to a test's local variables, so they are dropped before a later
        // frame could run them.
        probe->onUpdate = {};
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    static Vector3 Pos(const Component& c) { return c.transform().position(); }
    static float FloorDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

}  // namespace engine::testing
