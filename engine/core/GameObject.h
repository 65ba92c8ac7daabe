#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class World;

// A named, tagged object of the scene graph with its transform and components.
// Create one with World::CreateGameObject, clone one with World::Instantiate.
class GameObject : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        detail::ComponentSteps::Note<T>(*c);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds an already made component (what the component registry's factories make).
    Component* AddComponent(std::unique_ptr<Component> c) {
        Component* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    // The first component that is a T (base classes match), or null. Components whose
    // Destroy was called still answer until the end of the frame.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (T* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    // Depth-first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        VisitDepthFirst(includeInactive, [&](GameObject& go) {
            found = go.GetComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        VisitDepthFirst(includeInactive, [&](GameObject& go) {
            for (auto* t : go.GetComponents<T>()) out.push_back(t);
            return false;
        });
        return out;
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added or removed: lets a cache of the list know it.
    std::uint64_t componentsRevision() const { return componentsRevision_; }

    // Visits this object and its descendants depth-first until the visitor returns true.
    template <class F>
    bool VisitDepthFirst(bool includeInactive, F&& visit) {
        if (!includeInactive && !activeInHierarchy_) return false;
        if (visit(*this)) return true;
        for (Transform* c : transform_.children())
            if (c->gameObject().VisitDepthFirst(includeInactive, visit)) return true;
        return false;
    }

private:
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string name);

    void Attach(std::unique_ptr<Component> c);
    void RefreshActiveInHierarchy();

    World* world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t componentsRevision_ = 0;
    std::uint64_t serial_ = 0;  // creation order
    std::size_t nameSlot_ = 0, tagSlot_ = 0;  // places in the world's name and tag indexes
};

inline bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

inline void Component::RefreshStepping() {
    stepping_ = started_ && enabled_ && !destroyRequested() && gameObject_->activeInHierarchy();
}

}  // namespace engine
