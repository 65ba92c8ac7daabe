#pragma once
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// Shared between an object and every handle to it; `alive` turns false when the
// object is really destroyed (at the end of the frame in which Destroy was called).
struct Lifetime {
    bool alive = true;
};

// Base of everything a handle can point at: game objects and components.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<Lifetime>& lifetime() const { return life_; }
    // Destroy has been called; the object still reads as live until the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

private:
    friend class World;
    std::shared_ptr<Lifetime> life_ = std::make_shared<Lifetime>();
    bool destroyRequested_ = false;
};

// A checked weak reference: reads as null once its object is gone. Every reference
// the game keeps to an object or component is one of these, never a raw pointer.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->lifetime();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& o) : ptr_(o.ptr_), life_(o.life_) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a handle to a destroyed object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // Handles compare by what they point at now: two dead handles are equal.
    template <class U>
    bool operator==(const Handle<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // A handle of a derived type, null when the object is not one.
    template <class U>
    Handle<U> As() const {
        Handle<U> h;
        if (U* u = dynamic_cast<U*>(get())) h = Handle<U>(u);
        return h;
    }

private:
    template <class U>
    friend class Handle;
    T* ptr_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

}  // namespace engine
