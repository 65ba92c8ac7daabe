/*
 * Walks the current world's components and compares registered names, so callers can find an
 * object without including its component's class.
 */
#include "game/interface/MissionHolders.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace MissionHolders {

engine::GameObject* Find(std::string_view typeName) {
    for (engine::Component* c : engine::World::Current().FindObjectsOfType<engine::Component>(true))
        if (c->typeName() == typeName) return &c->gameObject();
    return nullptr;
}

}  // namespace MissionHolders
