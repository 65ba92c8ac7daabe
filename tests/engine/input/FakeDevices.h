/*
 * Hands the input system whatever a test has put in `held`, the same again each frame until the
 * test changes it.
 */
#pragma once
#include "engine/input/InputBackend.h"

// A backend whose held input the test sets before each frame.
class FakeDevices : public engine::InputBackend {
public:
    engine::RawInput held;
    void Poll(double, engine::RawInput& raw) override {
        raw = held;
        // Runs after the copy, so a lifted contact is reported in one frame and gone in the next.
        std::erase_if(held.contacts, [](const engine::RawContact& c) { return c.state != engine::RawContact::State::Down; });
    }
    void Finger(int id, engine::Vector2 at, engine::RawContact::State state = engine::RawContact::State::Down) {
        for (auto& c : held.contacts)
            if (c.fingerId == id) {
                c.position = at;
                c.state = state;
                return;
            }
        held.contacts.push_back({id, at, state});
    }
};
