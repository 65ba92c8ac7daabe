#pragma once
#include <coroutine>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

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
    Transform& transform() const;
    World& world() const { return *world_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Timed routines owned by this component. The first segment runs at once; a routine
    // never resumes after its owner is destroyed or its object deactivated.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Physics notifications (sent by the physics layer to both objects).
    virtual void OnTriggerEnter(Collider&) {}
    // The base stay notes that it is not overridden, so the physics layer stops sending it.
    virtual void OnTriggerStay(Collider&) { hearsTriggerStay_ = false; }
    bool hearsTriggerStay() const { return hearsTriggerStay_; }
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

    // The registered type name ("Door"), or the C++ type name when unregistered.
    std::string typeName() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The base steps note that they are not overridden, so the frame loop skips them.
    virtual void Update() { hasUpdate_ = false; }
    virtual void LateUpdate() { hasLateUpdate_ = false; }
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    World* world_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool inStartQueue_ = false;
    bool enableCalled_ = false;  // OnEnable has run and OnDisable has not
    std::size_t slot_ = 0;       // index in the world's creation-ordered list
    std::size_t stepSlot_ = 0;   // and in its list of those with a per-frame step
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    bool hearsTriggerStay_ = true;
};

}  // namespace engine
