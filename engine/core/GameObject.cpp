/*
 * Keeps an object's name, tag, layer and active state in step with its world's indexes and change
 * counts. Setters return early when nothing changes, so counts move on real changes. A renaming or
 * retagging calls the index once while the old value stands and again under the new one.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetName(std::string name) {
    if (name == name_) return;
    world_->IndexName(this, false);
    name_ = std::move(name);
    world_->IndexName(this, true);
}

void GameObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    world_->IndexTag(this, false);
    tag_ = std::move(tag);
    world_->IndexTag(this, true);
}

void GameObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    ++world_->changes_.layers;
    transform_.Changed();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    Transform* p = transform_.parent();
    // Reads the parent's stored result, so a parent must be refreshed before its children.
    bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    // Also ends the descent: a child switched off itself stays inactive when its parent comes on,
    // and its subtree is left alone.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (auto& c : components_) c->RefreshStepping();
    ++world_->changes_.drawn;
    ++world_->changes_.names;
    if (now)
        world_->OnActivated(*this);
    else
        world_->OnDeactivated(*this);
    // Children copy first: the list may change inside callbacks.
    auto children = transform_.children();
    for (Transform* c : children) c->gameObject().RefreshActiveInHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    // The back-pointers must be set before RegisterComponent, as Awake may run inside
    // AddComponent.
    c->gameObject_ = this;
    c->transform_ = &transform_;
    c->world_ = world_;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    ++componentsRevision_;
    world_->RegisterComponent(raw);
}

}  // namespace engine
