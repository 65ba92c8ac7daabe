#include "game/cabin/CabinHooks.h"

#include <initializer_list>
#include <string_view>

#include "engine/core/GameObject.h"

namespace {
bool HasComponentNamed(const engine::GameObject& go, std::initializer_list<std::string_view> names) {
    for (const auto& c : go.components()) {
        std::string type = c->typeName();
        for (auto n : names)
            if (type == n) return true;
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
