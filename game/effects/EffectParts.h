#pragma once
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "game/common/Utility.h"

// Finds the parts an effect's scene object is built with and names any that is missing
// in the log: they are scene data, and an effect without one of them keeps working with
// the rest instead of failing.
class EffectParts {
public:
    EffectParts(engine::GameObject& owner, std::string_view kind) : owner_(owner), kind_(kind) {}

    // A component on the owner itself.
    template <class T>
    T* Own(std::string_view what) {
        T* c = owner_.GetComponent<T>();
        if (!c) Missing(std::string("no ") + std::string(what));
        return c;
    }
    // A component on the descendant of that name (Utility::RecursiveSearch).
    template <class T>
    T* Descendant(std::string_view name, bool optional = false) {
        engine::GameObject* go = Utility::RecursiveSearch(&owner_, name);
        T* c = go ? go->GetComponent<T>() : nullptr;
        if (!c && !optional) Missing("no usable descendant '" + std::string(name) + "'");
        return c;
    }
    void Missing(const std::string& what) const;

private:
    engine::GameObject& owner_;
    std::string kind_;
};
