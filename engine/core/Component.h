#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
namespace detail {
struct ComponentSteps;
}

// Base of every behaviour attached to a game object.
//
// Lifecycle, in creation order within each phase:
// - Awake (creation step): inside AddComponent, or when the object first becomes
//   active in the hierarchy; for a cloned or loaded tree, after every component of it
//   exists and its fields are set. OnEnable follows when the component is enabled.
// - Start: once, at the start of the first frame after the component was added (or
//   first enabled), before any Update of that frame.
// - Update, then routines, animation, LateUpdate each frame while active and enabled.
// - OnDisable / OnDestroy when switched off / destroyed (at the end of the frame).
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    inline bool isActiveAndEnabled() const;  // in GameObject.h: asked every frame of thousands
    bool started() const { return started_; }

    // Timed routines owned by this component. The first segment runs at once; a routine
    // never resumes after its owner is destroyed or its object deactivated.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Physics notifications (sent by the physics layer to both objects). Stays go only
    // to components whose type overrides OnTriggerStay.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    bool hearsTriggerStay() const { return hearsTriggerStay_; }
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

    // The registered type name ("Door"), or the C++ type name when unregistered.
    std::string typeName() const;

    // Back into the frame's walk of late steps, at its place in creation order, after
    // SitOutLateUpdate; nothing for one that never left it.
    void RejoinLateUpdate();
    // The same for the walk of per-frame steps, after SitOutUpdate.
    void RejoinUpdate();
    // `sitter` rejoins the per-frame steps (RejoinUpdate) when this component is next switched
    // on (SetEnabled(true)): for a step that has nothing to do while this one is off.
    void RejoinUpdateOnEnable(Component& sitter);

protected:
    Component() = default;

    // Out of the frame's walk of late steps until RejoinLateUpdate: for a late step that has
    // nothing to do until something else wakes it (the rigs of a seated cabin).
    void SitOutLateUpdate();
    // Out of the frame's walk of per-frame steps until RejoinUpdate: for a step that has
    // nothing to do until something it waits for happens (the masks of a cabin that hang
    // still, the looks of people that are not hurt).
    void SitOutUpdate();

    // Set by a kind that draws: its switches count in World::changes().drawn.
    bool draws_ = false;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    friend struct detail::ComponentSteps;

    // The per-frame steps. A derived class overrides them (with any access) but cannot
    // reach these defaults, so a step that means to call its base's step and would get
    // the default instead (Mid::Update() where Mid has none) does not compile. The frame
    // loop runs only the steps a component's type overrides.
    virtual void Update() {}
    virtual void LateUpdate() {}

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, kept here so that asking is no call
    World* world_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool inStartQueue_ = false;
    bool enableCalled_ = false;  // OnEnable has run and OnDisable has not
    // Started, enabled, not being destroyed and on an object active in the hierarchy: what
    // the step walks ask of every member, kept up to date wherever one of those changes.
    bool stepping_ = false;
    inline void RefreshStepping();  // in GameObject.h
    std::size_t slot_ = 0;       // index in the world's creation-ordered list
    std::size_t updateSlot_ = 0;      // and in its list of those with an Update
    std::size_t lateUpdateSlot_ = 0;  // and of those with a LateUpdate
    std::size_t typeSlot_ = 0;   // and in the list of its own type's
    std::size_t typeList_ = 0;   // which list that is
    std::size_t startSlot_ = 0;  // in the start queue, while inStartQueue_
    std::uint64_t stepOrder_ = 0;  // creation order, for the step lists: never changes
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    bool hearsTriggerStay_ = true;
    bool wakesOnEnable_ = false;  // someone waits in World::enableWaiters_ for its switch on
};

namespace detail {

// dynamic_cast<T*>(c), remembered by c's concrete type: a cast that fails walks every base
// of the type comparing names, and GetComponent asks it of each component of an object,
// many times a frame. Without virtual bases, T sits at one offset in any object of a
// given type. One small table per thread for every T (a worker's lookups race with
// nobody's; its stack, which holds the table, may be small): a pair of slots for each pair
// of types, the one asked last in front, so that two pairs asked in turn that share a
// place do not learn their casts again and again.
struct KnownCast {
    const std::type_info* type = nullptr;
    const std::type_info* target = nullptr;
    std::ptrdiff_t offset = 0;
};
inline constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
inline KnownCast* KnownCastWays(const std::type_info* type, const std::type_info* target) {
    static thread_local KnownCast known[256][2];
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(type) ^ (reinterpret_cast<std::uintptr_t>(target) << 1);
    return known[(key * 0x9E3779B97F4A7C15ull) >> 56];
}

// Out of line, so that the lookup of a pair in front stays small enough to go inline into
// the loops over an object's components.
template <class T>
[[gnu::noinline]] T* LearnCast(Component* c, const std::type_info* type, KnownCast* ways) {
    if (ways[1].type != type || ways[1].target != &typeid(T)) {
        T* t = dynamic_cast<T*>(c);
        ways[1] = {type, &typeid(T), t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNoCast};
    }
    std::swap(ways[0], ways[1]);
    return ways[0].offset == kNoCast ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + ways[0].offset);
}

template <class T>
inline T* ComponentAs(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const std::type_info* type = &typeid(*c);
        KnownCast* ways = KnownCastWays(type, &typeid(T));
        if (ways[0].type != type || ways[0].target != &typeid(T)) [[unlikely]]
            return LearnCast<T>(c, type, ways);
        return ways[0].offset == kNoCast ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + ways[0].offset);
    }
}

// Which of the optional steps a component type overrides, read from the type when a
// component is made (AddComponent<T>, the registry's factories). Naming a step through
// the type finds Component's default only when no class on the way overrides it; an
// override this friend of Component may not name is one too.
struct ComponentSteps {
    template <class T>
    static constexpr bool HasUpdate() {
        if constexpr (requires { &T::Update; })
            return !std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>;
        return true;
    }
    template <class T>
    static constexpr bool HasLateUpdate() {
        if constexpr (requires { &T::LateUpdate; })
            return !std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>;
        return true;
    }
    template <class T>
    static constexpr bool HearsTriggerStay() {
        if constexpr (requires { &T::OnTriggerStay; })
            return !std::is_same_v<decltype(&T::OnTriggerStay), decltype(&Component::OnTriggerStay)>;
        return true;
    }
    template <class T>
    static void Note(Component& c) {
        c.hasUpdate_ = HasUpdate<T>();
        c.hasLateUpdate_ = HasLateUpdate<T>();
        c.hearsTriggerStay_ = HearsTriggerStay<T>();
    }
};

}  // namespace detail
}  // namespace engine
