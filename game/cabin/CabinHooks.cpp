#include "game/cabin/CabinHooks.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace {
// By registered name, since the classes live above this layer. This runs for every
// collider a crowd zone counts, so the names become types once.
class TypesNamed {
public:
    TypesNamed(std::initializer_list<std::string_view> names) : names_(names) {}
    bool AnyOn(const engine::GameObject& go) {
        if (!resolved_) {
            for (auto n : names_)
                if (const engine::ComponentType* t = engine::ComponentRegistry::Instance().Find(n))
                    types_.push_back(t->type);
            resolved_ = true;
        }
        for (const auto& c : go.components())
            if (std::find(types_.begin(), types_.end(), std::type_index(typeid(*c))) != types_.end()) return true;
        return false;
    }

private:
    std::vector<std::string_view> names_;
    std::vector<std::type_index> types_;
    bool resolved_ = false;
};

bool DefaultIsPerson(const engine::GameObject& go) {
    static TypesNamed people{"Person", "Passenger", "CrewMember", "UserPassenger"};
    return people.AnyOn(go);
}
bool DefaultIsUserPassenger(const engine::GameObject& go) {
    static TypesNamed user{"UserPassenger"};
    return user.AnyOn(go);
}
}  // namespace

std::function<bool(const engine::GameObject&)> CabinHooks::isPerson = DefaultIsPerson;
std::function<bool(const engine::GameObject&)> CabinHooks::isUserPassenger = DefaultIsUserPassenger;
std::function<std::uint32_t()> CabinHooks::personLayers;

void CabinHooks::Reset() {
    isPerson = DefaultIsPerson;
    isUserPassenger = DefaultIsUserPassenger;
    personLayers = nullptr;
}
