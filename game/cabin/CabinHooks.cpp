#include "game/cabin/CabinHooks.h"

#include <initializer_list>
#include <string_view>
#include <typeindex>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace {
// By registered name, since the classes live above this layer; the type is compared, not
// the name (this runs for every collider a crowd zone counts).
bool HasComponentNamed(const engine::GameObject& go, std::initializer_list<std::string_view> names) {
    auto& registry = engine::ComponentRegistry::Instance();
    for (const auto& c : go.components()) {
        const engine::ComponentType* type = registry.Find(std::type_index(typeid(*c)));
        if (!type) continue;
        for (auto n : names)
            if (type->name == n) return true;
    }
    return false;
}

bool DefaultIsPerson(const engine::GameObject& go) {
    return HasComponentNamed(go, {"Person", "Passenger", "CrewMember", "UserPassenger"});
}
bool DefaultIsUserPassenger(const engine::GameObject& go) { return HasComponentNamed(go, {"UserPassenger"}); }
}  // namespace

std::function<bool(const engine::GameObject&)> CabinHooks::isPerson = DefaultIsPerson;
std::function<bool(const engine::GameObject&)> CabinHooks::isUserPassenger = DefaultIsUserPassenger;

void CabinHooks::Reset() {
    isPerson = DefaultIsPerson;
    isUserPassenger = DefaultIsUserPassenger;
}
