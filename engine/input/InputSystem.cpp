/*
 * Builds one world's input state each Input phase and answers queries from it. Update gathers the
 * backends' raw input, saves the last frame's keys, buttons and mouse buttons, then derives
 * touches, pointer, on-screen controls and axes in that order, because each stage reads what
 * earlier ones produced. The Down and Up queries compare the current state with the saved one, so
 * a second Update within a frame would make those edges vanish.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/TouchControl.h"

namespace engine {

namespace {
constexpr float kPointerAxisPerPixel = 0.1f;
bool IsPointerAxis(std::string_view axis) { return axis == "Mouse X" || axis == "Mouse Y"; }
bool InRange(int button) { return button >= 0 && button < 3; }
}  // namespace

InputSystem::InputSystem(World& world) : world_(world) {
    // Two key pairs may drive one axis; their contributions add up and Update clamps the sum, so D
    // with RightArrow still reads 1.
    BindAxisKeys("Horizontal", KeyCode::D, KeyCode::A);
    BindAxisKeys("Horizontal", KeyCode::RightArrow, KeyCode::LeftArrow);
    BindAxisKeys("Vertical", KeyCode::W, KeyCode::S);
    BindAxisKeys("Vertical", KeyCode::UpArrow, KeyCode::DownArrow);
    BindAxisKeys("HorizontalR", KeyCode::L, KeyCode::J);
    BindAxisKeys("VerticalR", KeyCode::I, KeyCode::K);
    BindButtonKey("ToggleFPS", KeyCode::F);
    // A std::map keeps its nodes in place when others are inserted, so these pointers stay valid
    // as long as the entries are not erased.
    mouseX_ = &axes_["Mouse X"];
    mouseY_ = &axes_["Mouse Y"];
    // The callback captures this, so the object must stay at its address and outlive the
    // callback's last run.
    world_.AddSystem(FramePhase::Input, [this] { Update(); });
}

void InputSystem::RemoveBackend(const InputBackend& backend) {
    // The backend is matched by address and destroyed here, so references returned by AddBackend
    // for it dangle afterwards.
    std::erase_if(backends_, [&](const auto& b) { return b.get() == &backend; });
}

float InputSystem::GetAxis(std::string_view name) const {
    auto it = axes_.find(name);
    // An unknown name reads as 0 and is not added to the map.
    return it == axes_.end() ? 0.0f : it->second;
}

bool InputSystem::GetButton(std::string_view name) const { return buttons_.contains(name); }
bool InputSystem::GetButtonDown(std::string_view name) const {
    return buttons_.contains(name) && !prevButtons_.contains(name);
}
bool InputSystem::GetButtonUp(std::string_view name) const {
    return !buttons_.contains(name) && prevButtons_.contains(name);
}

bool InputSystem::GetMouseButton(int b) const { return InRange(b) && mouse_[std::size_t(b)]; }
bool InputSystem::GetMouseButtonDown(int b) const {
    return InRange(b) && mouse_[std::size_t(b)] && !prevMouse_[std::size_t(b)];
}
bool InputSystem::GetMouseButtonUp(int b) const {
    return InRange(b) && !mouse_[std::size_t(b)] && prevMouse_[std::size_t(b)];
}

void InputSystem::BindAxisKeys(std::string axis, KeyCode positive, KeyCode negative) {
    axisKeys_.push_back({&axes_[axis], positive, negative});
}
void InputSystem::BindButtonKey(std::string button, KeyCode key) { buttonKeys_.emplace_back(std::move(button), key); }

void InputSystem::Register(TouchControl& control) {
    // Removing the control first keeps it from being listed twice, which would feed its axes
    // twice; registering again moves it to the end.
    Unregister(control);
    controls_.emplace_back(&control);
}
void InputSystem::Unregister(TouchControl& control) {
    // Handles whose control is gone are swept out here too.
    std::erase_if(controls_, [&](const Handle<TouchControl>& h) { return !h || h.get() == &control; });
}

void InputSystem::UpdateTouches(const std::vector<RawContact>& contacts) {
    std::vector<Touch> previous = std::move(touches_);
    touches_.clear();
    for (const RawContact& c : contacts) {
        auto before = std::find_if(previous.begin(), previous.end(), [&](const Touch& t) {
            // A finger that ended last frame doesn't count as known, so a reused id starts a new
            // touch with Began and a zero delta.
            return t.fingerId == c.fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        });
        bool known = before != previous.end();
        Touch t;
        t.fingerId = c.fingerId;
        t.position = c.position;
        t.deltaPosition = known ? c.position - before->position : Vector2{};
        // Lifted and canceled are tested before known, so a contact first seen while lifting is
        // reported as Ended without a Began. A known finger going from (100, 50) to (103, 50) gets
        // delta (3, 0) and Moved.
        if (c.state == RawContact::State::Lifted)
            t.phase = TouchPhase::Ended;
        else if (c.state == RawContact::State::Canceled)
            t.phase = TouchPhase::Canceled;
        else if (!known)
            t.phase = TouchPhase::Began;
        else
            t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        touches_.push_back(t);
    }
}

void InputSystem::Update() {
    raw_.Clear();
    double now = world_.time().unscaledTime;
    for (auto& backend : backends_) backend->Poll(now, raw_);

    // The old state must be saved before it is overwritten, or Down and Up would never report a
    // change.
    prevKeys_ = keys_;
    keys_ = raw_.keys;

    prevButtons_ = std::move(buttons_);
    buttons_ = raw_.buttons;
    // A button held by both a backend and a key is one set entry, so it goes up only when both let
    // go.
    for (auto& [button, key] : buttonKeys_)
        if (keys_[std::size_t(key)]) buttons_.insert(button);

    UpdateTouches(raw_.contacts);

    // The pointer: the mouse, or else the first finger on the screen (button 0).
    prevMouse_ = mouse_;
    mouse_ = raw_.mouseButtons;
    Vector2 pointerDelta;
    if (raw_.mousePosition) {
        // The first position ever seen gives no movement; otherwise the pointer axes would jump by
        // the distance from the origin.
        if (hasPointer_) pointerDelta = *raw_.mousePosition - mousePosition_;
        mousePosition_ = *raw_.mousePosition;
        hasPointer_ = true;
    }
    auto finger = std::find_if(touches_.begin(), touches_.end(), [](const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    // Keeping the lifting finger leaves the pointer where it lifted in the frame
    // GetMouseButtonUp(0) reports the release.
    if (finger == touches_.end() && !touches_.empty()) finger = touches_.begin();  // the last one, lifting
    if (finger != touches_.end()) {
        mouse_[0] = mouse_[0] || (finger->phase != TouchPhase::Ended && finger->phase != TouchPhase::Canceled);
        // A finger's movement replaces the mouse's. It is zero when the touch began, so landing
        // far from the old pointer causes no jump.
        pointerDelta = finger->deltaPosition;
        mousePosition_ = finger->position;
        hasPointer_ = true;
    }

    feeds_.clear();
    // Shared by the controls in registration order, so where rectangles overlap the earlier one
    // takes a new finger.
    std::set<int> claimed;
    std::vector<Handle<TouchControl>> controls = controls_;  // a control may switch others off
    for (auto& h : controls)
        if (TouchControl* c = h.get(); c && c->isActiveAndEnabled()) c->Process(touches_, claimed, *this);

    // The entries stay, so that the bound axes are summed without a lookup: a zero reads as
    // an axis nothing fed.
    for (auto& [axis, value] : axes_) value = 0.0f;
    // Sources are added unclamped and limited only at the end, so opposite inputs cancel first: D,
    // RightArrow and A give 1 + 1 - 1 = 1.
    for (auto& [axis, value] : raw_.axes) axes_[axis] += value;
    for (auto& [axis, value] : feeds_) axes_[axis] += value;
    for (auto& k : axisKeys_)
        *k.value += float(keys_[std::size_t(k.positive)]) - float(keys_[std::size_t(k.negative)]);
    *mouseX_ += pointerDelta.x * kPointerAxisPerPixel;
    *mouseY_ += pointerDelta.y * kPointerAxisPerPixel;
    for (auto& [axis, value] : axes_)
        if (!IsPointerAxis(axis)) value = Mathf::Clamp(value, -1.0f, 1.0f);
}

}  // namespace engine
