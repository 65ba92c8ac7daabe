#pragma once
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/scenario/PositionType.h"
#include "game/scenario/QuorvinPosition.h"

// Follows a scene object, the placeholder: every query reads where it is at that moment.
// A name is looked up once, when the position is made; a name that no active object
// bears (or a destroyed placeholder) leaves nothing to report: the queries then answer
// the origin, the identity and null.
class PlaceholderPosition : public QuorvinPosition {
public:
    PlaceholderPosition() = default;
    explicit PlaceholderPosition(engine::GameObject* placeholder) : placeholderGameObject(placeholder) {}
    explicit PlaceholderPosition(std::string_view name);
    explicit PlaceholderPosition(const Schemas::PlaceholderPositionType& position);

    bool HasPlaceholder() const { return bool(placeholderGameObject); }

    engine::Vector3 GetCoordinates() const override;
    engine::Quaternion GetRotation() const;
    // Where a crew member is attached so that it moves with its placeholder.
    engine::Transform* GetTransform() const;

    engine::Handle<engine::GameObject> placeholderGameObject;
};
