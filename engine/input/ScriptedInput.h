#pragma once
#include <cstddef>
#include <map>
#include <vector>

#include "engine/input/InputBackend.h"
#include "engine/input/InputScript.h"

namespace engine {

// Plays an input script back, frame by frame, as a backend of the input system.
class ScriptedInput : public InputBackend {
public:
    explicit ScriptedInput(InputScript script);

    void Poll(double time, RawInput& raw) override;

private:
    void Apply(const InputEvent& e, RawInput& raw);

    std::vector<InputEvent> instants_;  // "at" lines, in time order
    std::vector<InputEvent> ranges_;
    std::size_t next_ = 0;
    std::vector<const InputEvent*> deferred_;  // touches held back a frame

    struct Contact {
        int fingerId;
        Vector2 position;
        RawContact::State state;
    };
    std::vector<Contact> contacts_;
    std::map<std::string, float, std::less<>> axes_;
    std::optional<Vector2> pointer_;
};

}  // namespace engine
