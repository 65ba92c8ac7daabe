#pragma once
#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/input/InputBackend.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class TouchControl;
class World;

// The input of one world for the current frame, rebuilt in the Input phase from its
// backends: keys, virtual buttons and axes, the pointer and the touches. Made on
// first use. Every query answers for the whole frame, whichever phase asks.
//
// Virtual axes sum what feeds them (values set by a backend, bound keys, on-screen
// controls) and are clamped to -1..1, except the pointer axes "Mouse X" and
// "Mouse Y", which add the pointer's movement in pixels x 0.1 and are not clamped.
// Virtual buttons are held by name from backends or bound keys. "ActionN" is the
// press of the game's Nth action button (N from 1), for the interface to map.
class InputSystem {
public:
    explicit InputSystem(World& world);
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    template <class B>
    B& AddBackend(std::unique_ptr<B> backend) {
        B& ref = *backend;
        backends_.push_back(std::move(backend));
        return ref;
    }
    void RemoveBackend(const InputBackend& backend);

    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool GetKey(KeyCode key) const { return keys_[std::size_t(key)]; }
    bool GetKeyDown(KeyCode key) const { return keys_[std::size_t(key)] && !prevKeys_[std::size_t(key)]; }
    bool GetKeyUp(KeyCode key) const { return !keys_[std::size_t(key)] && prevKeys_[std::size_t(key)]; }
    // Pointer buttons: 0 primary, 1 secondary, 2 middle. Without a mouse, the first
    // finger on the screen holds button 0 and places the pointer.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 mousePosition() const { return mousePosition_; }
    const std::vector<Touch>& touches() const { return touches_; }

    // Desktop bindings: a key pair drives an axis (+1 / -1), a key holds a button.
    void BindAxisKeys(std::string axis, KeyCode positive, KeyCode negative);
    void BindButtonKey(std::string button, KeyCode key);

    // Head-mounted displays only; here it just counts the requests.
    void RecenterHeadTracking() { ++recenterCount_; }
    int recenterCount() const { return recenterCount_; }

    // --- for on-screen controls
    void Register(TouchControl& control);
    void Unregister(TouchControl& control);
    void FeedAxis(const std::string& axis, float value) { feeds_[axis] += value; }

    // The Input phase (public for tools that drive input without a frame).
    void Update();

private:
    void UpdateTouches(const std::vector<RawContact>& contacts);

    struct AxisKeys {
        float* value;  // the axis's entry in axes_, which is never erased
        KeyCode positive, negative;
    };

    World& world_;
    std::vector<std::unique_ptr<InputBackend>> backends_;
    std::vector<Handle<TouchControl>> controls_;
    std::vector<AxisKeys> axisKeys_;
    std::vector<std::pair<std::string, KeyCode>> buttonKeys_;
    RawInput raw_;

    std::bitset<KeyCodeCount> keys_, prevKeys_;
    std::set<std::string, std::less<>> buttons_, prevButtons_;
    std::map<std::string, float, std::less<>> axes_;
    float* mouseX_ = nullptr;
    float* mouseY_ = nullptr;
    std::map<std::string, float, std::less<>> feeds_;
    std::array<bool, 3> mouse_{}, prevMouse_{};
    Vector2 mousePosition_;
    bool hasPointer_ = false;
    std::vector<Touch> touches_;

    int recenterCount_ = 0;
};

}  // namespace engine
