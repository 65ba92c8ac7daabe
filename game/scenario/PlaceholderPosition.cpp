/*
 * Finds the placeholder by name and answers each query through its handle, which is read again on
 * every call so that a destroyed object leads to the fallback value.
 */
#include "game/scenario/PlaceholderPosition.h"

#include "engine/core/World.h"

// Without a current world the lookup is skipped and the handle stays empty.
PlaceholderPosition::PlaceholderPosition(std::string_view name)
    : placeholderGameObject(engine::World::HasCurrent() ? engine::World::Current().Find(name) : nullptr) {}

PlaceholderPosition::PlaceholderPosition(const Schemas::PlaceholderPositionType& position) {
    // A document without a name leaves the handle empty.
    if (position.PlaceholderName) *this = PlaceholderPosition(std::string_view(*position.PlaceholderName));
}

engine::Vector3 PlaceholderPosition::GetCoordinates() const {
    engine::GameObject* go = placeholderGameObject.get();
    return go ? go->transform().position() : engine::Vector3::zero();
}

engine::Quaternion PlaceholderPosition::GetRotation() const {
    engine::GameObject* go = placeholderGameObject.get();
    return go ? go->transform().rotation() : engine::Quaternion::identity();
}

engine::Transform* PlaceholderPosition::GetTransform() const {
    engine::GameObject* go = placeholderGameObject.get();
    return go ? &go->transform() : nullptr;
}
