/*
 * Lets a physics test build objects, step the world and read back the notifications they got. Make
 * puts a Listener beside the collider, Frames advances the world, and Take hands over one object's
 * log and empties it, so successive calls cover separate stretches of time.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {

using namespace engine;

// Writes every notification its object hears: "enter Zone", "exit Zone", "hit Ground";
// stays are counted, not logged.
class Listener : public Component {
public:
    std::vector<std::string> log;
    int stays = 0;
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { log.push_back("enter " + other.gameObject().name()); }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        log.push_back("hit " + c.gameObject->name());
        collisions.push_back(c);
    }
    // Empties the log alone: stays and collisions keep growing across calls.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

enum class Body { None, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
protected:
    // Returns the collider, from which tests reach the object. Body::None adds no Rigidbody at
    // all.
    template <class C = BoxCollider>
    C* Make(const std::string& name, Vector3 position, Body body = Body::None, bool trigger = false) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(position);
        if (body != Body::None) go->AddComponent<Rigidbody>()->isKinematic = body == Body::Kinematic;
        C* c = go->AddComponent<C>();
        c->isTrigger = trigger;
        go->AddComponent<Listener>();
        return c;
    }
    // The component's object must carry a Listener, as those from Make do, since the pointer is
    // dereferenced unchecked.
    static Listener& Heard(Component* c) { return *c->gameObject().GetComponent<Listener>(); }
    static std::vector<std::string> Take(Component* c) { return Heard(c).Take(); }
    // Each frame is a step of 0.02 s.
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(0.02);
    }
    PhysicsWorld& physics() { return world.Service<PhysicsWorld>(); }

    World world;
};

using Log = std::vector<std::string>;

}  // namespace physics_test
